/*
 * Keeps the controls' recorded rectangles, the recorded client size and the rules, and on each
 * resize recomputes every control's rectangle from the recorded ones, so offsets never pile up
 * over a series of resizes. Record and SetRecordedSize set the baseline, AddRule adds rules, and
 * Resize returns only the controls whose new rectangle differs from the last committed one. Commit
 * must then be called on each returned control, or the next Resize compares against the older
 * rectangle again.
 */
#include "preview/layout_rules.h"

namespace {

// Points on a rule's right and bottom edges count as inside.
bool Holds(const LayoutRect& rule, int x, int y) {
    return rule.left <= x && x < rule.right + 1 && rule.top <= y && y < rule.bottom + 1;
}

}  // namespace

int LayoutTable::Record(int id, void* window, const LayoutRect& rect) {
    // Explicit ids pass through unchanged; only -1 draws from the counter and advances it, and
    // only Clear resets it to 100000.
    int key = id == -1 ? m_nextFreeKey++ : id;
    Control& control = m_controls[key];
    control.window = window;
    control.key = key;
    control.recorded = control.current = control.next = rect;
    return key;
}

void LayoutTable::SetRecordedSize(int width, int height) {
    m_recordedWidth = m_currentWidth = width;
    m_recordedHeight = m_currentHeight = height;
}

void LayoutTable::AddRule(const LayoutRect& rect, float horizontal, float vertical) {
    m_rules.insert(m_rules.begin(), Rule{rect, horizontal, vertical});
}

std::vector<LayoutTable::Control*> LayoutTable::Resize(int cx, int cy) {
    int dx = cx - m_recordedWidth;
    int dy = cy - m_recordedHeight;
    m_currentWidth = cx;
    m_currentHeight = cy;
    for (auto& [key, control] : m_controls) control.next = control.recorded;
    for (const Rule& rule : m_rules) {
        // Truncated toward zero, so that shrinking mirrors growing.
        int ox = static_cast<int>(static_cast<float>(dx) * rule.horizontal);
        int oy = static_cast<int>(static_cast<float>(dy) * rule.vertical);
        for (auto& [key, control] : m_controls) {
            const LayoutRect& r = control.recorded;
            // Rules test the recorded corners, not corners already moved, so rules add up: two
            // rules holding a corner with ox 10 and 5 move it 15. Each corner is tested on its
            // own, so a control with only its bottom-right corner in a rule stretches rather than
            // moves.
            if (Holds(rule.rect, r.left, r.top)) {
                control.next.left += ox;
                control.next.top += oy;
            }
            if (Holds(rule.rect, r.right, r.bottom)) {
                control.next.right += ox;
                control.next.bottom += oy;
            }
        }
    }
    std::vector<Control*> changed;
    for (auto& [key, control] : m_controls) {
        if (!(control.next == control.current)) changed.push_back(&control);
    }
    return changed;
}

LayoutRect LayoutTable::GetControlRect(int key) const {
    auto it = m_controls.find(key);
    return it == m_controls.end() ? LayoutRect{} : it->second.recorded;
}

void LayoutTable::Clear() {
    m_controls.clear();
    m_rules.clear();
    m_nextFreeKey = 100000;
    m_recordedWidth = m_recordedHeight = m_currentWidth = m_currentHeight = 0;
}
