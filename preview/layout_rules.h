#pragma once
// The arithmetic of the dialog layout manager: controls recorded with their
// rectangles, and rules that move every control corner lying in a rule's
// rectangle by the growth of the client area times the rule's factors.
#include <map>
#include <vector>

struct LayoutRect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive, as window rectangles are
    bool operator==(const LayoutRect&) const = default;
};

class LayoutTable {
public:
    struct Control {
        void* window = nullptr;
        int key = 0;
        LayoutRect recorded;
        LayoutRect current;
        LayoutRect next;
    };

    // Records a control; id -1 gets the next free key from 100000 on. A second
    // control with the same id replaces the first. Returns the key.
    int Record(int id, void* window, const LayoutRect& rect);
    void SetRecordedSize(int width, int height);
    void AddRule(const LayoutRect& rect, float horizontal, float vertical);

    // Computes every control's rectangle for the client size cx x cy and
    // returns the controls whose rectangle changes; their current rectangle
    // is still the old one, for the caller to repaint, until Commit.
    std::vector<Control*> Resize(int cx, int cy);
    static void Commit(Control& control) { control.current = control.next; }

    // The recorded rectangle, or an empty one for an unknown key.
    LayoutRect GetControlRect(int key) const;
    void Clear();

    int CurrentWidth() const { return m_currentWidth; }
    int CurrentHeight() const { return m_currentHeight; }

private:
    struct Rule {
        LayoutRect rect;
        float horizontal;
        float vertical;
    };

    std::map<int, Control> m_controls;
    std::vector<Rule> m_rules;  // the rule added last first
    int m_nextFreeKey = 100000;
    int m_recordedWidth = 0;
    int m_recordedHeight = 0;
    int m_currentWidth = 0;
    int m_currentHeight = 0;
};
