#pragma once
// A photo's camera data as a read-only list of descriptions and values.
#include <QDialog>

#include "metadata/exif_data.h"

class CExifInfoDlg : public QDialog {
    Q_OBJECT
public:
    CExifInfoDlg(QWidget* parent, const metadata::ExifData& exif);
};
