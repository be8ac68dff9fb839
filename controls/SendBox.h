#pragma once

#include <QPlainTextEdit>

// The send box. Qt lays out a paragraph whole on every change, so one very long line (a
// megabyte of hex pasted or loaded from a send item) makes each key cost seconds. Such lines
// are shown in pieces: the breaks between the pieces are soft, marked on their blocks, and
// SendText joins them back, so the text stored is the text given. Line ends contribute
// nothing to the data sent, so a soft break is only ever seen, never sent or saved.
class TSendBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    // Longest piece a long line is shown in.
    static constexpr qsizetype PieceLength = 2048;

    explicit TSendBox(QWidget *parent = nullptr);

    // Shows text (lines separated by '\n'), long lines in pieces; the undo history starts anew.
    void SetSendText(const QString &text);
    // The text with soft breaks removed and the user's own line breaks kept.
    QString SendText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void InsertInPieces(const QString &text);
};
