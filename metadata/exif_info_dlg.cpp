/*
 * Builds a fixed-size dialog listing the rows from ExifInfoRows in a two-column, read-only list,
 * with an OK button that accepts it. The list's place and height are in dialog units, but its
 * columns are in pixels. The dialog's width is derived from the list's pixel width, so the margins
 * and the centred button follow whatever width the columns and scroll bar need.
 */
#include "metadata/exif_info_dlg.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include "metadata/exif_describe.h"
#include "platform/dialog_window.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

namespace {

// The columns are given in pixels, not dialog units.
constexpr int kDescriptionWidth = 120;
constexpr int kValueWidth = 157;

}  // namespace

CExifInfoDlg::CExifInfoDlg(QWidget* parent, const metadata::ExifData& exif) : QDialog(parent) {
    SetResourceId(this, res::IDD_EXIF_INFO);
    platform::MakeDialogWindow(this, parent);
    setWindowTitle(tr("Photo EXIF Information"));
    DialogUnits du(this);

    auto* list = new QTreeWidget(this);
    SetResourceId(list, res::IDC_EXIF_LIST);
    list->setColumnCount(2);
    list->setHeaderLabels({tr("Description"), tr("Value")});
    for (int column : {0, 1}) list->headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    // Without this the Value column would stretch to fill the viewport, and its set width would
    // stop matching listWidth below.
    list->header()->setStretchLastSection(false);
    list->setColumnWidth(0, kDescriptionWidth);
    list->setColumnWidth(1, kValueWidth);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const metadata::ExifRow& row : metadata::ExifInfoRows(exif))
        new QTreeWidgetItem(list, {QString::fromStdString(row.description), QString::fromStdString(row.value)});
    // Wide enough for both columns beside a scroll bar, whatever the font.
    int listWidth = kDescriptionWidth + kValueWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) +
                    2 * list->frameWidth();
    // The list sits 7 dialog units from the top-left corner and is 150 units high.
    list->setGeometry(du.X(7), du.Y(7), listWidth, du.Y(150));

    auto* ok = new QPushButton(tr("OK"), this);
    SetResourceId(ok, res::IDOK);
    ok->setDefault(true);
    // A 7-unit margin on each side of the list. The 50-unit OK button is centred: (width - 50
    // units) / 2 from the left.
    int width = listWidth + 2 * du.X(7);
    ok->setGeometry((width - du.X(50)) / 2, du.Y(163), du.X(50), du.Y(14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Fixed, so the pixel column widths and the computed width always agree.
    setFixedSize(width, du.Y(184));
}
