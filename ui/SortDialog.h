#pragma once

#include <array>
#include <string>
#include <vector>

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The keys the advanced sort offers, in the order its lists show them.
inline constexpr std::array<const char *, 7> SortFieldNames = {
    QT_TRANSLATE_NOOP("TSortForm", "Artist"),    QT_TRANSLATE_NOOP("TSortForm", "Album"),
    QT_TRANSLATE_NOOP("TSortForm", "Year"),      QT_TRANSLATE_NOOP("TSortForm", "Comment"),
    QT_TRANSLATE_NOOP("TSortForm", "Genre"),     QT_TRANSLATE_NOOP("TSortForm", "Duration"),
    QT_TRANSLATE_NOOP("TSortForm", "FileLength")};

// The template item of a key name: "%Name%", and the file-size item "%Length%" for
// "FileLength".
std::string SortFieldItem(const std::string &Name);

// "Advanced Sort": up to three keys and the direction. The caller reads SortTemplate and
// the order group once the dialog has closed with Accepted.
class TSortForm : public QDialog {
    Q_OBJECT

public:
    explicit TSortForm(QWidget *Parent = nullptr);

    QGroupBox *GroupBox1;
    QLabel *Label1, *Label2, *Label3;
    QComboBox *Index1, *Index2, *Index3;
    QGroupBox *RadioGroup1;
    QPushButton *Button1, *Button2;

    std::string SortTemplate;

    // The keys the dialog starts with (names of SortFieldNames, in order) and the
    // direction: those of the last sort. Unknown names are passed over.
    void PresetKeys(const std::vector<std::string> &Names, bool Descending);
    // The names of the keys chosen, in order, once the dialog has closed with Accepted.
    std::vector<std::string> ChosenKeys() const;

    // The chosen item of "Order for Sort": 0 "Ascending", 1 "Descending", -1 none.
    int OrderIndex() const;

    void FormShow();
    void Index1Change();
    void Index2Change();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *Event) override;

private:
    QButtonGroup *m_Order;
    void ApplyPreset();
    std::vector<std::string> m_Preset;
    bool m_PresetDescending = false;
};
