#pragma once
// The folder choice: a tree of the file system's folders, optionally with an
// edit box in which a path can be typed. It starts at the folder last chosen
// with Browse for Folder.
#include <QDialog>
#include <string>

class CFolderTree;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

class CFolderDialog : public QDialog {
    Q_OBJECT
public:
    CFolderDialog(QWidget* owner, const std::string& title, bool withEditBox);

    void SelectFolder(const std::string& folder);
    // What the edit box holds; only with the edit box.
    void SetTypedText(const std::string& text);
    // The confirmed folder, ending with '/'; empty until one is confirmed.
    const std::string& ChosenFolder() const { return m_chosen; }

    void accept() override;

private:
    std::string SelectedFolder() const;
    void OnSelectionChanged();

    CFolderTree* m_model = nullptr;
    QTreeView* m_tree = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    std::string m_chosen;
    QString m_shownSelection;  // the selected folder as the edit box shows it
};

// The chosen folder ending with '/', or empty text when the user cancelled.
std::string BrowseForFolder(QWidget* owner, const std::string& title, bool withEditBox);
