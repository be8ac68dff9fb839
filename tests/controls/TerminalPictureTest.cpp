// The view draws from cached cell pictures and only where the screen changed; what it shows
// must be what drawing every cell afresh, each with its own font, shows.

#include "controls/KoreanFixedFont.h"
#include "controls/TerminalView.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <utility>

namespace {

QByteArray operator""_b(const char *text, size_t size)
{
    return QByteArray(text, qsizetype(size));
}

QColor ToQColor(TColor c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

// Every cell drawn on its own, as an unfocused view shows it.
QImage Reference(const TTerminalEngine &engine, QSize size)
{
    const QFont base = KoreanFixedFont(12);
    const QFontMetrics metrics(base);
    const int cellWidth = size.width() / engine.Cols();
    const int cellHeight = size.height() / engine.Rows();
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int row = 0; row < engine.Rows(); ++row) {
        for (int col = 0; col < engine.Cols(); ++col) {
            const TTermCell cell = engine.Cell(row, col);
            if (cell.width == 0)
                continue;
            const int span = cell.width == 2 && col + 1 < engine.Cols() ? 2 : 1;
            const QRect rect(col * cellWidth, row * cellHeight, span * cellWidth, cellHeight);
            TColor fg = cell.fg;
            TColor bg = cell.bg;
            if (cell.reverse)
                std::swap(fg, bg);
            painter.fillRect(rect, ToQColor(bg));
            if (!cell.text.isEmpty()) {
                QFont font = base;
                font.setBold(cell.bold);
                font.setItalic(cell.italic);
                font.setUnderline(cell.underline);
                font.setStrikeOut(cell.strike);
                painter.setFont(font);
                painter.setPen(ToQColor(fg));
                painter.save();
                painter.setClipRect(rect);
                painter.drawText(rect.left(), rect.top() + metrics.ascent(), cell.text);
                painter.restore();
            }
            const bool cursor = engine.CursorVisible() && row == engine.CursorRow()
                && col == engine.CursorCol();
            if (cursor) {
                painter.setPen(ToQColor(cell.fg));
                painter.drawRect(rect.adjusted(0, 0, -1, -1));
            }
        }
    }
    return image;
}

struct TStep
{
    const char *name;
    QByteArray bytes;
};

// Each step is shown on top of the previous ones, so later steps draw from damage and from
// pictures cached by earlier ones.
const TStep Steps[] = {
    {"plain text", "plain text\r\nsecond line W"_b},
    {"attributes",
     "\r\n\x1b[1mB\x1b[0m \x1b[3mI\x1b[0m\x1b[4mU\x1b[0m\x1b[9mS\x1b[0m\x1b[7mR\x1b[0m"_b},
    {"same letters, other colours", "\r\n\x1b[31;42mplain\x1b[1;34mtext\x1b[m"_b},
    {"CP949 wide characters", "\r\n\xb0\xa1\xb3\xaa x\x1b[5;27H\xb0\xa1"_b},
    {"overwrite in place", "\x1b[1;1H\x1b[7mP\x1b[m\x1b[2;3H\x1b[K"_b},
    {"scroll", "\x1b[20;1H\r\n\r\n\x1b[1mlast\x1b[m"_b},
    {"hidden cursor", "\x1b[?25l\x1b[3;3HZ"_b},
};

TEST(TerminalPicture, EveryStepShowsWhatDrawingEachCellShows)
{
    TAdTerminal view;
    for (const TStep &step : Steps) {
        view.WriteBytes(step.bytes);
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = Reference(view.Engine(), view.sizeHint());
        ASSERT_EQ(shown.size(), expected.size()) << step.name;
        EXPECT_TRUE(shown == expected) << step.name;
    }
}

} // namespace
