/*
 * Serves one monitor's views of received data with a single pop-up menu, and works on the record
 * of the line that TMonitorLink keeps. Each attached view opens the menu on a right click; Popup
 * first records that view in FView, and UpdateActions then sets Copy and Select all for it and
 * labels the capture action. Copy and Select all go to the chosen view through WithView. Copy all,
 * save and find read FLink->Record() instead, and capture is handed to FLink->Capture. Each dialog
 * is asked for through its injected function when one is set, else through a standard Qt dialog.
 * The hex view alone is event-filtered, so that its rows get the arrival time of their first byte
 * as a tool tip.
 */
#include "monitor/ReceiveMenu.h"

#include "controls/KvCrt.h"
#include "controls/StringGrid.h"
#include "controls/TerminalView.h"
#include "core/CodePage.h"
#include "core/HexText.h"
#include "core/RecordExport.h"
#include "core/SendText.h"
#include "monitor/MonitorLink.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Bytes shown around a match in the find results.
constexpr qint64 MatchContext = 32;

// Renders the time in local time with milliseconds; used both for find results and for hex row
// tool tips.
QString TimeText(qint64 timeMs)
{
    return QDateTime::fromMSecsSinceEpoch(timeMs).toString(u"yyyy-MM-dd hh:mm:ss.zzz"_s);
}

QString CodePageText(const QByteArray &bytes, TCodePage codePage)
{
    // When the code page conversion throws, the bytes are read as Latin-1, one character per byte,
    // so a copy still yields text.
    try {
        return FromCodePage(bytes, codePage);
    } catch (const std::exception &) {
        return QString::fromLatin1(bytes);
    }
}

QAction *NamedAction(QMenu *menu, const QString &name, const QString &text)
{
    QAction *action = menu->addAction(text);
    // Screen readers read a menu item by its text, the mnemonic's "&" left out.
    action->setObjectName(name);
    return action;
}

} // namespace

// Both this object and the menu are children of owner, so Qt deletes them with it.
TReceiveMenu::TReceiveMenu(TMonitorLink *link, QWidget *owner)
    : QObject(owner),
      FLink(link),
      FOwner(owner),
      FMenu(new QMenu(owner))
{
    FMenu->setObjectName(u"popReceive"_s);
    FMenu->setAccessibleName(u"Received data"_s);
    actCopy = NamedAction(FMenu, u"actCopy"_s, u"&Copy"_s);
    actSelectAll = NamedAction(FMenu, u"actSelectAll"_s, u"Select &all"_s);
    FMenu->addSeparator();
    actCopyAll = NamedAction(FMenu, u"actCopyAllReceived"_s, u"Copy all &received"_s);
    actSaveAs = NamedAction(FMenu, u"actSaveReceivedAs"_s, u"&Save received as…"_s);
    actFind = NamedAction(FMenu, u"actFindReceived"_s, u"&Find…"_s);
    FMenu->addSeparator();
    actCapture = NamedAction(FMenu, u"actCapture"_s, u"Ca&pture to file…"_s);

    connect(actCopy, &QAction::triggered, this, &TReceiveMenu::CopyExecute);
    connect(actSelectAll, &QAction::triggered, this, &TReceiveMenu::SelectAllExecute);
    connect(actCopyAll, &QAction::triggered, this, &TReceiveMenu::CopyAllReceived);
    connect(actSaveAs, &QAction::triggered, this, &TReceiveMenu::SaveAsExecute);
    connect(actFind, &QAction::triggered, this, &TReceiveMenu::FindExecute);
    connect(actCapture, &QAction::triggered, this, &TReceiveMenu::CaptureExecute);
    // Refreshing just before each showing keeps the enabled states and the capture label true to
    // the moment.
    connect(FMenu, &QMenu::aboutToShow, this, &TReceiveMenu::UpdateActions);
    // A capture that fails while running reports it here: the label turns back to starting a
    // capture, and the frame learns both that capture changed and why.
    connect(FLink->Capture, &TCaptureFile::Failed, this, [this](const QString &message) {
        UpdateActions();
        Q_EMIT CaptureChanged();
        Q_EMIT Failed(message);
    });
    // No view is chosen yet, so Copy and Select all start disabled.
    UpdateActions();
}

TReceiveMenu::~TReceiveMenu() = default;

void TReceiveMenu::AddSubmenu(QMenu *submenu)
{
    FMenu->addSeparator();
    FMenu->addMenu(submenu);
}

// ---------------------------------------------------------------------------------------------
// Views

void TReceiveMenu::Attach(QWidget *view)
{
    // With this policy the widget emits its local click position, which is mapped to screen
    // coordinates for the popup.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &pos) { Popup(view, view->mapToGlobal(pos)); });
}

void TReceiveMenu::AttachText(TkvCrt *crt)
{
    FCrtText = crt;
    crt->CopyForm = TCrtCopyForm::Text;
    Attach(crt);
}

void TReceiveMenu::AttachHex(TkvCrt *crt)
{
    FCrtHex = crt;
    crt->CopyForm = TCrtCopyForm::Hex;
    // Only the hex view is filtered, for its row time tool tips.
    crt->installEventFilter(this);
    Attach(crt);
}

void TReceiveMenu::AttachGrid(TStringGrid *grid)
{
    FGrid = grid;
    Attach(grid);
}

void TReceiveMenu::AttachTerminal(TAdTerminal *terminal)
{
    FTerminal = terminal;
    Attach(terminal);
}

void TReceiveMenu::ChooseView(QWidget *view)
{
    // FView is a QPointer, so a view that is deleted reads as null and its actions disable.
    FView = view;
    UpdateActions();
}

void TReceiveMenu::Popup(QWidget *view, const QPoint &globalPos)
{
    ChooseView(view);
    FMenu->popup(globalPos);
}

void TReceiveMenu::UpdateActions()
{
    bool selection = false;
    // The text and hex views share the TkvCrt type, so one cast serves both once FView has matched
    // either pointer.
    if (FView && (FView == FCrtText || FView == FCrtHex))
        selection = static_cast<TkvCrt *>(FView.data())->HasSelection();
    else if (FView && FView == FTerminal)
        selection = FTerminal->HasSelection();
    else if (FView && FView == FGrid)
        selection = true; // the current cell at least
    actCopy->setEnabled(selection);
    actSelectAll->setEnabled(FView != nullptr);
    const bool capturing = FLink->Capture->IsActive();
    // One action both starts and stops a capture; its text follows the capture state.
    actCapture->setText(capturing ? u"Stop ca&pture"_s : u"Ca&pture to file…"_s);
}

// Calls use with the view the menu was opened for, as its own type.
template<typename F>
void TReceiveMenu::WithView(F &&use) const
{
    // A view that matches none of the attached ones, or a null one, gets no call.
    if (FView && (FView == FCrtText || FView == FCrtHex))
        use(*static_cast<TkvCrt *>(FView.data()));
    else if (FView && FView == FTerminal)
        use(*FTerminal);
    else if (FView && FView == FGrid)
        use(*FGrid);
}

void TReceiveMenu::CopyExecute()
{
    WithView([](auto &view) { view.CopySelection(); });
}

void TReceiveMenu::SelectAllExecute()
{
    WithView([](auto &view) { view.SelectAll(); });
}

// ---------------------------------------------------------------------------------------------
// The record

QByteArray TReceiveMenu::ReceivedBytes() const
{
    // Chunks are joined in record order, and any chunk not marked Received is skipped. Only what
    // the record still holds is returned.
    const TReceiveRecord &record = FLink->Record();
    QByteArray bytes;
    for (qsizetype i = 0; i < record.ChunkCount(); ++i) {
        const TRecordChunk &chunk = record.Chunk(i);
        if (chunk.FDirection == TRecordDirection::Received)
            bytes += record.Bytes(chunk.FOffset, chunk.End());
    }
    return bytes;
}

void TReceiveMenu::CopyAllReceived()
{
    const QByteArray bytes = ReceivedBytes();
    auto mime = std::make_unique<QMimeData>();
    // With no view chosen, or for the text and terminal views, the text is code page text; for the
    // hex view and the grid it is byte codes. The raw bytes go along as octet-stream either way.
    const bool text = !FView || FView == FCrtText || FView == FTerminal;
    mime->setText(text ? CodePageText(bytes, FCodePage) : ByteCodesText(bytes));
    mime->setData(u"application/octet-stream"_s, bytes);
    // The clipboard takes ownership of the mime data, hence the release.
    QGuiApplication::clipboard()->setMimeData(mime.release());
}

bool TReceiveMenu::SaveReceived(const QString &fileName, TSaveFormat format)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any existing file as it was.
    QSaveFile file(fileName);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        const TReceiveRecord &record = FLink->Record();
        switch (format) {
        case TSaveFormat::Raw: {
            // Raw holds the line's received bytes only: sent frames would be indistinguishable.
            const QByteArray bytes = ReceivedBytes();
            // A short write counts as failure.
            ok = file.write(bytes) == bytes.size();
            break;
        }
        case TSaveFormat::HexDump:
            ok = WriteHexDump(record, file);
            break;
        case TSaveFormat::Text:
            // The range from 0 to the largest qint64 covers the whole record.
            ok = WriteText(record, file, 0, std::numeric_limits<qint64>::max(), FCodePage);
            break;
        }
        // Commit happens only when every write succeeded. An uncommitted QSaveFile is discarded.
        ok = ok && file.commit();
    }
    if (!ok)
        Q_EMIT Failed(u"Cannot save %1: %2"_s.arg(fileName, file.errorString()));
    return ok;
}

void TReceiveMenu::SaveAsExecute()
{
    // An injected asker that leaves the format alone gets a hex dump.
    TSaveFormat format = TSaveFormat::HexDump;
    QString fileName;
    if (AskSaveFile) {
        fileName = AskSaveFile(FOwner, format);
    } else {
        const QString raw = u"Raw bytes (*.bin)"_s;
        const QString dump = u"Hex dump with times (*.txt)"_s;
        const QString text = u"Text (*.txt)"_s;
        // Preselects the dump filter. The dialog then writes the chosen filter back, and that text
        // picks the format.
        QString filter = dump;
        fileName = QFileDialog::getSaveFileName(FOwner, u"Save received as"_s, QString(),
                                                QStringList{raw, dump, text}.join(u";;"_s),
                                                &filter);
        format = filter == raw ? TSaveFormat::Raw
            : filter == text   ? TSaveFormat::Text
                               : TSaveFormat::HexDump;
    }
    // An empty name means the dialog was cancelled.
    if (!fileName.isEmpty())
        SaveReceived(fileName, format);
}

TRecordFindResult TReceiveMenu::Find(const QByteArray &notation) const
{
    TRecordFindOptions options;
    // Limits the search to received bytes, so sent frames are never matched.
    options.FScope = TRecordFindScope::Received;
    return FindNotation(FLink->Record(), notation, options);
}

void TReceiveMenu::FindExecute()
{
    std::optional<QByteArray> pattern;
    if (AskFindPattern) {
        pattern = AskFindPattern(FOwner);
    } else {
        bool ok = false;
        const QString text = QInputDialog::getText(FOwner, u"Find"_s,
                                                   u"Bytes to find (send notation):"_s,
                                                   QLineEdit::Normal, QString(), &ok);
        if (ok)
            pattern = ToCodePage(text);
    }
    // A cancelled or empty pattern does nothing.
    if (!pattern || pattern->isEmpty())
        return;
    const TRecordFindResult result = Find(*pattern);
    if (ShowFindResult)
        ShowFindResult(FOwner, *pattern, result);
    else
        DefaultFindResult(*pattern, result);
}

void TReceiveMenu::DefaultFindResult(const QByteArray &pattern, const TRecordFindResult &result)
{
    QDialog dialog(FOwner);
    dialog.setObjectName(u"dlgFindResult"_s);
    dialog.setWindowTitle(u"Find"_s);
    auto *layout = new QVBoxLayout(&dialog);
    auto *summary = new QLabel(&dialog);
    // Reads, for example, "3 matches of "41"", with " (first ones)" added when the result was
    // truncated.
    summary->setText(result.FMatches.isEmpty()
                         ? u"\"%1\" not found"_s.arg(QString::fromLatin1(pattern))
                         : u"%1 matches of \"%2\"%3"_s.arg(
                             QString::number(result.FMatches.size()), QString::fromLatin1(pattern),
                             result.FTruncated ? u" (first ones)"_s : QString()));
    layout->addWidget(summary);
    auto *list = new QListWidget(&dialog);
    list->setObjectName(u"lstMatches"_s);
    list->setAccessibleName(u"Matches"_s);
    for (const TRecordMatch &match : result.FMatches)
        list->addItem(
            u"%1  %2"_s.arg(LowerHex(quint64(match.FOffset), 8), TimeText(match.FTimeMs)));
    layout->addWidget(list);
    auto *around = new QPlainTextEdit(&dialog);
    around->setObjectName(u"memMatchBytes"_s);
    around->setAccessibleName(u"Bytes around the match"_s);
    around->setReadOnly(true);
    around->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(around);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The lambda holds its own copy of the matches rather than a reference to the caller's result.
    const TRecordFindResult matches = result;
    // The notation and the bytes it stands for can differ in length, so the selection length is
    // taken from the parsed bytes.
    const qsizetype length = ParseSendText(pattern).size();
    connect(list, &QListWidget::currentRowChanged, &dialog,
            [this, around, matches, length](int row) {
                if (row < 0 || row >= matches.FMatches.size())
                    return;
                const TRecordMatch &match = matches.FMatches[row];
                QByteArray dump;
                const TReceiveRecord &record = FLink->Record();
                // Clamps the window to the record. For a match at offset 10 in a record beginning
                // at 0, from = max(0, -22) = 0 and to = min(end, 42).
                const qint64 from = std::max(record.BeginOffset(), match.FOffset - MatchContext);
                const qint64 to = std::min(record.EndOffset(), match.FOffset + MatchContext);
                QBuffer buffer(&dump);
                buffer.open(QIODevice::WriteOnly);
                // The dump is written into memory and shown as text.
                WriteHexDump(record, buffer, from, to);
                around->setPlainText(QString::fromUtf8(dump));
                // Selecting a row also selects the match in the text and hex views.
                ShowMatch(match, length);
            });
    dialog.resize(520, 360);
    dialog.exec();
}

bool TReceiveMenu::ShowMatch(const TRecordMatch &match, qsizetype length)
{
    // -1 means the byte is no longer held or was not received.
    const qint64 index = ReceivedIndexOf(match.FOffset);
    if (index < 0)
        return false;
    bool shown = false;
    for (TkvCrt *crt : {FCrtText.data(), FCrtHex.data()}) {
        // The selection spans at least one byte. Shown turns true when either view selects it.
        if (crt && crt->SelectSources(index, index + std::max<qsizetype>(length, 1)))
            shown = true;
    }
    return shown;
}

// Walks received chunks from the newest, where each covers [end - size, end) of the received
// count. Example: 100 bytes received in all, and the newest received chunk is 30 bytes at record
// offset 500. It covers indices 70..99, so index 75 maps to offset 505.
qint64 TReceiveMenu::RecordOffsetOf(qint64 receivedIndex) const
{
    // Received chunks, newest first, end at the count of every byte received.
    const TReceiveRecord &record = FLink->Record();
    qint64 end = FLink->ReceivedBytes();
    for (qsizetype i = record.ChunkCount() - 1; i >= 0 && receivedIndex < end; --i) {
        const TRecordChunk &chunk = record.Chunk(i);
        if (chunk.FDirection != TRecordDirection::Received)
            continue;
        const qint64 start = end - chunk.FSize;
        if (receivedIndex >= start) {
            const qint64 offset = chunk.FOffset + (receivedIndex - start);
            // The chunk may have lost its front to the record's capacity, so the offset is checked
            // once more.
            return record.Holds(offset) ? offset : -1;
        }
        end = start;
    }
    return -1;
}

qint64 TReceiveMenu::ReceivedIndexOf(qint64 recordOffset) const
{
    const TReceiveRecord &record = FLink->Record();
    // Offsets the record has dropped, or never had, map to nothing.
    if (!record.Holds(recordOffset))
        return -1;
    qint64 end = FLink->ReceivedBytes();
    for (qsizetype i = record.ChunkCount() - 1; i >= 0; --i) {
        const TRecordChunk &chunk = record.Chunk(i);
        if (chunk.FDirection != TRecordDirection::Received)
            continue;
        if (recordOffset >= chunk.FOffset && recordOffset < chunk.End())
            return end - (chunk.End() - recordOffset);
        end -= chunk.FSize;
    }
    return -1;
}

QString TReceiveMenu::HexRowTip(int row) const
{
    if (!FCrtHex)
        return {};
    // A -1 at any step carries through to an empty tip.
    const qint64 index = FCrtHex->RowFirstSource(row);
    const qint64 offset = index >= 0 ? RecordOffsetOf(index) : -1;
    const qint64 timeMs = offset >= 0 ? FLink->Record().TimeAt(offset) : -1;
    return timeMs >= 0 ? TimeText(timeMs) : QString();
}

bool TReceiveMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && watched == FCrtHex) {
        auto *help = static_cast<QHelpEvent *>(event);
        int row = 0;
        int col = 0;
        // Outside any cell there is no tip, and any shown tip is hidden.
        const QString tip = FCrtHex->CellAt(help->pos(), row, col) ? HexRowTip(row) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, FCrtHex);
        // The event is consumed, so the view shows no tool tip of its own.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Capture

bool TReceiveMenu::StartCapture(const QString &fileName, TCaptureFile::TFormat format,
                                bool withSent)
{
    const bool ok = FLink->Capture->Start(fileName, format, withSent);
    if (!ok)
        Q_EMIT Failed(u"Cannot capture to %1: %2"_s.arg(fileName, FLink->Capture->ErrorString()));
    // Actions and listeners are updated even after a failure, so the label matches the real
    // capture state.
    UpdateActions();
    Q_EMIT CaptureChanged();
    return ok;
}

void TReceiveMenu::StopCapture()
{
    FLink->Capture->Stop();
    UpdateActions();
    Q_EMIT CaptureChanged();
}

void TReceiveMenu::CaptureExecute()
{
    // While capturing, the same action stops the capture.
    if (FLink->Capture->IsActive()) {
        StopCapture();
        return;
    }
    TCaptureFile::TFormat format = TCaptureFile::TFormat::HexDump;
    bool withSent = false;
    QString fileName;
    if (AskCaptureFile) {
        fileName = AskCaptureFile(FOwner, format, withSent);
    } else {
        const QString raw = u"Raw bytes (*.bin)"_s;
        const QString dump = u"Hex dump with times (*.log)"_s;
        const QString dumpSent = u"Hex dump with times, sent frames too (*.log)"_s;
        QString filter = dump;
        fileName = QFileDialog::getSaveFileName(FOwner, u"Capture to file"_s, QString(),
                                                QStringList{raw, dump, dumpSent}.join(u";;"_s),
                                                &filter);
        // Both dump filters give a hex dump; only the third also captures sent frames.
        format = filter == raw ? TCaptureFile::TFormat::Raw : TCaptureFile::TFormat::HexDump;
        withSent = filter == dumpSent;
    }
    if (!fileName.isEmpty())
        StartCapture(fileName, format, withSent);
}

// ---------------------------------------------------------------------------------------------
// Settings

void TReceiveMenu::LoadSettings()
{
    // A missing value reads as the default. A value outside 1..MaxRecordMiB falls back to it too.
    int mib = FLink->ReadSetting(u"Record size"_s, DefaultRecordMiB);
    if (mib < 1 || mib > MaxRecordMiB)
        mib = DefaultRecordMiB;
    // For example, 64 MiB sets a capacity of 67108864 bytes.
    FLink->Record().SetCapacity(qint64(mib) * 1024 * 1024);
}
