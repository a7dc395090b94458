#pragma once
// The Auto-name Format page of the Options sheet: the format of automatic
// file names, a button for every %-code, and the name the format gives now.
#include <QWidget>
#include <functional>
#include <string>

class QLineEdit;

class COptFormatPage : public QWidget {
    Q_OBJECT
public:
    using SampleMaker = std::function<std::string(const std::string& format)>;
    COptFormatPage(QWidget* parent, SampleMaker sample);

    // Shows `format` and its sample, and puts the caret in the format.
    void InitPage(const std::string& format);
    std::string Format() const;

private:
    void PlaceControls();
    void InsertCode(const char* code);
    void ShowSample();

    SampleMaker m_sample;
    QLineEdit* m_format = nullptr;
    QLineEdit* m_sampleText = nullptr;
};
