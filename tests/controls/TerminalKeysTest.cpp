// The bytes each key of a VT100/VT220 keyboard sends from the terminal view, in the modes the
// line can set; the window's own function keys send nothing.

#include "controls/TerminalView.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray operator""_b(const char *text, size_t size)
{
    return QByteArray(text, qsizetype(size));
}

struct TKeyCase
{
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QByteArray normal;      // cursor keys and keypad as after reset
    QByteArray application; // after DECCKM and DECKPAM
};

class TerminalKeys : public testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&view, &TAdTerminal::KeyBytes,
                         [this](const QByteArray &bytes) { typed += bytes; });
    }

    // The bytes one press hands out, and whether the view took the key.
    QByteArray Press(const TKeyCase &c, bool *accepted = nullptr)
    {
        typed.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
        press.ignore();
        QApplication::sendEvent(&view, &press);
        if (accepted)
            *accepted = press.isAccepted();
        return typed;
    }

    TAdTerminal view;
    QByteArray typed;
};

const Qt::KeyboardModifiers None = Qt::NoModifier;
const Qt::KeyboardModifiers Kp = Qt::KeypadModifier;
const Qt::KeyboardModifiers Alt = Qt::AltModifier;

const TKeyCase Keys[] = {
    {Qt::Key_Up, None, {}, "\x1b[A"_b, "\x1bOA"_b},
    {Qt::Key_Down, None, {}, "\x1b[B"_b, "\x1bOB"_b},
    {Qt::Key_Right, None, {}, "\x1b[C"_b, "\x1bOC"_b},
    {Qt::Key_Left, None, {}, "\x1b[D"_b, "\x1bOD"_b},
    {Qt::Key_Home, None, {}, "\x1b[H"_b, "\x1bOH"_b},
    {Qt::Key_End, None, {}, "\x1b[F"_b, "\x1bOF"_b},
    {Qt::Key_PageUp, None, {}, "\x1b[5~"_b, "\x1b[5~"_b},
    {Qt::Key_PageDown, None, {}, "\x1b[6~"_b, "\x1b[6~"_b},
    {Qt::Key_Insert, None, {}, "\x1b[2~"_b, "\x1b[2~"_b},
    {Qt::Key_Delete, None, u"\x7f"_s, "\x1b[3~"_b, "\x1b[3~"_b},
    {Qt::Key_F1, None, {}, "\x1bOP"_b, "\x1bOP"_b},
    {Qt::Key_F2, None, {}, "\x1bOQ"_b, "\x1bOQ"_b},
    {Qt::Key_F3, None, {}, "\x1bOR"_b, "\x1bOR"_b},
    {Qt::Key_F4, None, {}, "\x1bOS"_b, "\x1bOS"_b},
    {Qt::Key_F9, None, {}, "\x1b[20~"_b, "\x1b[20~"_b},
    {Qt::Key_F10, None, {}, "\x1b[21~"_b, "\x1b[21~"_b},
    // Keys of the keypad, NumLock on.
    {Qt::Key_0, Kp, u"0"_s, "0"_b, "\x1bOp"_b},
    {Qt::Key_7, Kp, u"7"_s, "7"_b, "\x1bOw"_b},
    {Qt::Key_9, Kp, u"9"_s, "9"_b, "\x1bOy"_b},
    {Qt::Key_Asterisk, Kp, u"*"_s, "*"_b, "\x1bOj"_b},
    {Qt::Key_Plus, Kp, u"+"_s, "+"_b, "\x1bOk"_b},
    {Qt::Key_Minus, Kp, u"-"_s, "-"_b, "\x1bOm"_b},
    {Qt::Key_Period, Kp, u"."_s, "."_b, "\x1bOn"_b},
    {Qt::Key_Slash, Kp, u"/"_s, "/"_b, "\x1bOo"_b},
    {Qt::Key_Enter, Kp, u"\r"_s, "\r"_b, "\x1bOM"_b},
    // NumLock off: the keypad's editing keys.
    {Qt::Key_Home, Kp, {}, "\x1b[H"_b, "\x1bOH"_b},
    {Qt::Key_Delete, Kp, u"\x7f"_s, "\x1b[3~"_b, "\x1b[3~"_b},
    // The main keyboard's digits and operators stay themselves.
    {Qt::Key_7, None, u"7"_s, "7"_b, "7"_b},
    {Qt::Key_Minus, None, u"-"_s, "-"_b, "-"_b},
    // Alt puts ESC before the key.
    {Qt::Key_X, Alt, u"x"_s, "\x1bx"_b, "\x1bx"_b},
    {Qt::Key_X, Alt | Qt::ShiftModifier, u"X"_s, "\x1bX"_b, "\x1bX"_b},
    {Qt::Key_B, Alt | Qt::ControlModifier, u"\x02"_s, "\x1b\x02"_b, "\x1b\x02"_b},
    {Qt::Key_Period, Alt, u"."_s, "\x1b."_b, "\x1b."_b},
    {Qt::Key_Return, Alt, u"\r"_s, "\x1b\r"_b, "\x1b\r"_b},
    {Qt::Key_Backspace, Alt, u"\b"_s, "\x1b\b"_b, "\x1b\b"_b},
    {Qt::Key_Up, Alt, {}, "\x1b[1;3A"_b, "\x1b[1;3A"_b},
    // Keys of their own that stay as they were.
    {Qt::Key_Return, None, u"\r"_s, "\r"_b, "\r"_b},
    {Qt::Key_Backspace, None, u"\b"_s, "\b"_b, "\b"_b},
    {Qt::Key_Tab, None, u"\t"_s, "\t"_b, "\t"_b},
    {Qt::Key_Escape, None, u"\x1b"_s, "\x1b"_b, "\x1b"_b},
    {Qt::Key_A, Qt::ControlModifier, u"\x01"_s, "\x01"_b, "\x01"_b},
    {Qt::Key_A, None, u"a"_s, "a"_b, "a"_b},
};

TEST_F(TerminalKeys, EachKeySendsItsSequenceInBothModes)
{
    for (const TKeyCase &c : Keys)
        EXPECT_EQ(Press(c).toHex(' '), c.normal.toHex(' '))
            << "key " << std::hex << c.key << " modifiers " << c.modifiers.toInt();

    // Cursor keys and keypad in application mode, as full-screen programs set them.
    view.WriteBytes("\x1b[?1h\x1b="_b);
    for (const TKeyCase &c : Keys)
        EXPECT_EQ(Press(c).toHex(' '), c.application.toHex(' '))
            << "application mode: key " << std::hex << c.key << " modifiers "
            << c.modifiers.toInt();

    // And back.
    view.WriteBytes("\x1b[?1l\x1b>"_b);
    for (const TKeyCase &c : Keys)
        EXPECT_EQ(Press(c).toHex(' '), c.normal.toHex(' '))
            << "after reset: key " << std::hex << c.key;
}

TEST_F(TerminalKeys, TheWindowsFunctionKeysAreLeftToIt)
{
    for (const int key :
         {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F11, Qt::Key_F12}) {
        bool accepted = true;
        EXPECT_TRUE(Press({key, None, {}, {}, {}}, &accepted).isEmpty()) << std::hex << key;
        EXPECT_FALSE(accepted) << std::hex << key;
    }
}

} // namespace
