#pragma once
// The margin left of the display: each line's offset in the file and, on a
// section's first line, a label naming its reading, in the display's font
// and a muted colour. It paints what it was last given, lines from the top
// of the view; a tooltip tells the whole place of the line under it.

#include <cstdint>
#include <string>
#include <vector>

#include <QWidget>

namespace tessary {

class TOffsetColumn final : public QWidget {
    Q_OBJECT
public:
    explicit TOffsetColumn(QWidget* parent = nullptr);

    struct TLine {
        std::int64_t row = 0;  // display line, 0 at the top of the view
        std::string offset;
        std::string label;
        std::string place;  // for the tooltip
        bool operator==(const TLine&) const = default;
    };
    // Room for offsets of digits hex digits and labels of labelChars; the
    // width follows, and with it the display's.
    void setWidths(int digits, int labelChars);
    [[nodiscard]] int digits() const { return fDigits; }
    void showLines(std::vector<TLine> lines);
    [[nodiscard]] const std::vector<TLine>& lines() const { return fLines; }
    // The label as painted: cut in the middle when wider than its room.
    [[nodiscard]] QString shownLabel(const TLine& line) const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateWidth();
    [[nodiscard]] int labelLeft() const;

    std::vector<TLine> fLines;
    int fDigits = 1;
    int fLabelChars = 0;
    int fLabelWidth = 0;
    int fWidth = 0;
};

}  // namespace tessary
