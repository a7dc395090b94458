// The preview's tool tips: terse, verbose or none.
#include <QWidget>

#include "app/current_settings.h"
#include "preview/preview_dlg.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

// Label and value controls share one verbose text, as the pixel and size texts below do.
constexpr const char* kDateVerbose =
    "If your digital camera records the date/time that a photo was taken, this field will read \"Taken Date\" "
    "and will display the actual date the photo was taken. Otherwise, this field will be labeled \"Create Date\" "
    "and will indcate when this particular photo file was created (usually the date on which the file was "
    "copiend from the camera or some other source onto your computer.";
constexpr const char* kPixelsVerbose = "The horizontal and vertical size of the current photo (in pixels.)";
constexpr const char* kSizeTerse = "Size (in bytes) of photo file";
constexpr const char* kSizeVerbose = "The compressed size (in bytes) of the curren photo file.";

// One row per control id: terse is the text for mode 1 and verbose the text for mode 2; an empty
// text leaves that control without a tip in that mode.
struct Tip {
    int id;
    const char* terse;
    const char* verbose;
};

// The rotate texts' degree sign is U+00B0, the Western code page's 0xB0.
const Tip kTips[] = {
    {res::IDC_PREVIEW_FRAME, "",
     "Preview of the currently selected photo. This view of the image reflects any changes you have made to the "
     "current photo using Vantelo or the externally defined image editing program."},
    {res::IDC_ZOOM, "Zoom In/Out (Alt+plus/Alt+minus)",
     "Zoom in/out control. Click on the + to zoom in on the image, or on the - to zoom out.\n\n"
     "Keyboard Shortcut: Alt+plus / Alt+minus"},
    {res::IDC_PREVIEW_HSCROLL, "Pan Left/Right (Alt+Left/Right Arrow)",
     "Horizontal scrollbar. Use this control to move around the image horzontally when not all of the image is "
     "visible in the preview area.\n\nKeyboard Shortcut: Alt+Left Arrow / Alt+Right Arrow"},
    {res::IDC_PREVIEW_VSCROLL, "Pan Up/Down (Alt+Up/Down Arrow)",
     "Vertical scrollbar. Use this control to move around the image vertically when not all of the image is "
     "visible in the preview area.\n\nKeyboard Shortcut: Alt+Up Arrow / Alt+Down Arrow"},
    {res::IDC_NEEDS_WORK, "Mark photo as needing additional editing. (Ctrl+W)",
     "Mark current photo as needing additional editing.\n\nKeyboard Shortcut: Ctrl+W"},
    {res::ID_ROTATE_LEFT, "Rotate photo left 90\u00B0 (Ctrl-L)",
     "Rotate photo left 90\u00B0. Note that this rotation is lossless. It will not alter the quality of the "
     "original image, no mater how many times it is performed.\n\nKeyboard Shortcut: Ctrl+L"},
    {res::ID_ROTATE_RIGHT, "Rotate photo right 90\u00B0 (Ctrl-R)",
     "Rotate photo right 90\u00B0. Note that this rotation is lossless. It will not alter the quality of the "
     "original image, no mater how many times it is performed.\n\nKeyboard Shortcut: Ctrl+R"},
    {res::ID_VIEW_EXIF_INFO, "Display additional EXIF info",
     "Display additional camera information about this photo. Clicking on this button will bring up a dialog of "
     "any extra information your digital camera saves with photos, including the focal length and aperture used "
     "to take the photo."},
    {res::IDC_DATE_LABEL, "Date photo was taken/created", kDateVerbose},
    {res::IDC_DATE, "Date photo was taken/created", kDateVerbose},
    {res::IDC_PIXELS_LABEL, "", kPixelsVerbose},
    {res::IDC_PIXELS, "", kPixelsVerbose},
    {res::IDC_SIZE_LABEL, kSizeTerse, kSizeVerbose},
    {res::IDC_SIZE, kSizeTerse, kSizeVerbose},
    {res::ID_EDIT_EXTERNALLY, "Send photo to external image editor (Ctrl-E)",
     "Sends the current photo to an external image editing program (if specified) for additional manipulation "
     "not provided by Vantelo.\n\nKeyboard Shortcut: Ctrl+E"},
};

// Long tips go as rich text, which Qt wraps into a narrow box; short ones stay on one line.
QString TipText(const char* text) {
    QString plain = QString::fromUtf8(text);
    // The length is counted in UTF-16 units: for example, "Size (in bytes) of photo file" has 29
    // and stays plain, while every verbose text here goes to rich text.
    if (plain.size() < 60) return plain;
    // The text is escaped before it is wrapped, so characters such as < or & show literally;
    // newlines then become <br>, since rich text ignores plain line breaks, and "\n\n" gives a
    // blank line.
    return QStringLiteral("<qt>%1</qt>").arg(plain.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")));
}

}  // namespace

void CPreviewDlg::SetToolTipMode(int mode) {
    // The mode is stored even when it is not 0, 1 or 2; for any other value the texts and the
    // active flag stay as they were, and the tips are applied again.
    CurrentSettings().m_nToolTips = mode;
    if (!m_bTipsCreated) {
        // Registered with empty texts, inactive until a mode turns them on.
        for (const Tip& tip : kTips) m_tipTexts.insert(tip.id, QString());
        m_bTipsCreated = true;
        m_bTipsActive = false;
    }
    if (mode == 0) {
        // Mode 0 keeps the texts and only deactivates them; switching to 1 or 2 later rewrites
        // them all.
        m_bTipsActive = false;
    } else if (mode == 1 || mode == 2) {
        for (const Tip& tip : kTips) m_tipTexts[tip.id] = TipText(mode == 1 ? tip.terse : tip.verbose);
        m_bTipsActive = true;
    }
    ApplyToolTips();
}

void CPreviewDlg::ApplyToolTips() {
    for (auto it = m_tipTexts.cbegin(); it != m_tipTexts.cend(); ++it) {
        // An id for which FindControl yields null is skipped.
        if (QWidget* control = FindControl<QWidget>(this, it.key())) {
            // Inactive tips are set to an empty string, which Qt treats as no tip.
            control->setToolTip(m_bTipsActive ? it.value() : QString());
            // A fixed 32767 ms keeps even long verbose tips up for about 33 seconds, instead of
            // Qt's default duration, which depends on the text's length.
            control->setToolTipDuration(32767);
        }
    }
}
