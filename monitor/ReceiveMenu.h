#pragma once

#include "core/CodePage.h"
#include "core/RecordFind.h"
#include "ports/CaptureFile.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QPoint;
class QWidget;
class TAdTerminal;
class TMonitorLink;
class TStringGrid;
class TkvCrt;

// The pop-up menu of a monitor's views of received data (text, hex, grid, terminal): copy and
// select in the view it was opened on, and the record of the line behind all of them: copy
// all received, save, find, capture to a file. It also gives the hex view's rows the arrival
// time of their first byte as a tool tip.
//
// Dialogs are injectable so that tests can answer them; unset, the usual file and input
// dialogs ask.
class TReceiveMenu : public QObject
{
    Q_OBJECT

public:
    enum class TSaveFormat {
        Raw,
        HexDump,
        Text,
    };

    TReceiveMenu(TMonitorLink *link, QWidget *owner);
    ~TReceiveMenu() override;

    // The menu itself; more actions or submenus may be added to it.
    QMenu *Menu() const { return FMenu; }
    // How received bytes become text when copied or saved as text.
    void SetCodePage(TCodePage codePage) { FCodePage = codePage; }
    void AddSubmenu(QMenu *submenu);

    QAction *actCopy = nullptr;
    QAction *actSelectAll = nullptr;
    QAction *actCopyAll = nullptr;
    QAction *actSaveAs = nullptr;
    QAction *actFind = nullptr;
    QAction *actCapture = nullptr;

    // The views served; each shows the menu on a right click. The text view copies text, the
    // hex view and the grid hex.
    void AttachText(TkvCrt *crt);
    void AttachHex(TkvCrt *crt);
    void AttachGrid(TStringGrid *grid);
    void AttachTerminal(TAdTerminal *terminal);

    // Opens the menu for `view` at a global position; tests call ChooseView and trigger
    // actions instead.
    void Popup(QWidget *view, const QPoint &globalPos);
    void ChooseView(QWidget *view);
    QWidget *CurrentView() const { return FView; }

    // A file to save to, and its format; empty when cancelled.
    std::function<QString(QWidget *owner, TSaveFormat &format)> AskSaveFile;
    // A pattern in the send notation; nullopt when cancelled.
    std::function<std::optional<QByteArray>(QWidget *owner)> AskFindPattern;
    // Shows what a search found; unset, a dialog lists the matches.
    std::function<void(QWidget *owner, const QByteArray &pattern, const TRecordFindResult &)>
        ShowFindResult;
    // A file to capture to, its format and whether sent frames go too; empty when cancelled.
    std::function<QString(QWidget *owner, TCaptureFile::TFormat &format, bool &withSent)>
        AskCaptureFile;

    // The operations behind the actions.
    // Every received byte the record holds, in the current view's form.
    void CopyAllReceived();
    bool SaveReceived(const QString &fileName, TSaveFormat format);
    TRecordFindResult Find(const QByteArray &notation) const;
    // Selects a match in the text and hex views where they still show it; false when neither
    // does.
    bool ShowMatch(const TRecordMatch &match, qsizetype length);
    bool StartCapture(const QString &fileName, TCaptureFile::TFormat format, bool withSent);
    void StopCapture();

    // The record's offset of a received byte counted as TReceiveViews counts them, and back;
    // -1 when the record no longer holds it.
    qint64 RecordOffsetOf(qint64 receivedIndex) const;
    qint64 ReceivedIndexOf(qint64 recordOffset) const;
    // The tool tip of a hex view row: when its first byte arrived; empty when unknown.
    QString HexRowTip(int row) const;

    // The record's size in the monitor's section ("Record size", MiB; 64 by default; a value
    // outside 1..1024 counts as unset).
    static constexpr int DefaultRecordMiB = 64;
    static constexpr int MaxRecordMiB = 1024;
    void LoadSettings();

Q_SIGNALS:
    // A failure the user must see (a save, a capture that could not start or stopped).
    void Failed(const QString &message);
    // A capture started or stopped.
    void CaptureChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template<typename F>
    void WithView(F &&use) const;
    void Attach(QWidget *view);
    void UpdateActions();
    void CopyExecute();
    void SelectAllExecute();
    void SaveAsExecute();
    void FindExecute();
    void CaptureExecute();
    void DefaultFindResult(const QByteArray &pattern, const TRecordFindResult &result);
    QByteArray ReceivedBytes() const;

    TMonitorLink *FLink;
    TCodePage FCodePage = TCodePage::Korean;
    QWidget *FOwner;
    QMenu *FMenu;
    QPointer<TkvCrt> FCrtText;
    QPointer<TkvCrt> FCrtHex;
    QPointer<TStringGrid> FGrid;
    QPointer<TAdTerminal> FTerminal;
    QPointer<QWidget> FView;
};
