// Opens the main window on a folder with one of its photos in the preview,
// for looking at the windows (screenshots under a window manager).
//   preview_demo FOLDER/ PHOTO
#include <QApplication>
#include <QTimer>

#include "app/current_settings.h"
#include "editor/photo_edit_dlg.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: preview_demo FOLDER/ PHOTO\n");
        return 2;
    }
    CurrentSettings().m_strLastFolder = argv[1];
    CPhotoEditDlg dialog;
    std::string photo = argv[2];
    QTimer::singleShot(1000, &dialog, [&] {
        // Selected in the list as well, so that list and preview agree.
        QString name = QString::fromStdString(photo.substr(photo.rfind('/') + 1));
        PhotoFilesBox* box = dialog.PhotoListBox();
        for (int row = 0; row < box->count(); ++row)
            if (box->text(row) == name) box->setCurrentRow(row);
        dialog.ShowPhoto(photo);
    });
    return dialog.exec();
}
