#pragma once
// The main window: the folder, the list of its photos and the fields of the
// selected photo.
#include <QDialog>

class QListWidget;
class QLineEdit;
class QMenuBar;

class CPhotoEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPhotoEditDlg(QWidget* parent = nullptr);
    ~CPhotoEditDlg() override;

    QListWidget* PhotoListBox() const { return m_list; }
    QLineEdit* FolderBox() const { return m_folder; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void CreateMenu();
    void OnHelp();

    QMenuBar* m_menu = nullptr;
    QLineEdit* m_folder = nullptr;
    QListWidget* m_list = nullptr;
};
