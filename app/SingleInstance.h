#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;
class TkvPrjInfo;

// One running instance per user: a later start hands over to the running one and ends.
class TSingleInstance
{
public:
    // prjInfo gives the boot mode and must outlive CheckInstance.
    explicit TSingleInstance(const TkvPrjInfo &prjInfo);
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance &) = delete;
    TSingleInstance &operator=(const TSingleInstance &) = delete;

    // True when this is the only running instance of the user. Call it after the
    // application object exists (without one, later starts are refused but cannot
    // reach this instance). A later start finds the instance's lock held, asks the running instance
    // to come to the front (the activation handler runs there) and gets false; it must then end
    // without showing anything. If the lock cannot be made at all, the program goes on as the first
    // instance. The first instance keeps the lock until destruction.
    // A refused start hands request (lines of text, say its --port arguments: see
    // PortRequestText) to the running instance together with the activation; see
    // SetRequestHandler.
    bool CheckInstance(const QByteArray &request = {});
    // Boot mode 3 seen by CheckInstance: the main window is created but not shown.
    bool StartHidden() const { return FStartHidden; }
    // Runs in the first instance, on its GUI thread, whenever a later start was refused.
    // A request that came before a handler was set runs it as soon as it is set.
    void SetActivateHandler(std::function<void()> handler);
    // Runs in the first instance with the request a later start handed over, before its
    // activation. Requests that came before a handler was set wait for it.
    void SetRequestHandler(std::function<void(const QByteArray &)> handler);

private:
    void ListenForLaterStarts(const QString &socketPath);
    void Activate(const QByteArray &request);

    const TkvPrjInfo &FPrjInfo;
    std::unique_ptr<QLockFile> FLock;
    std::unique_ptr<QLocalServer> FServer;
    std::function<void()> FActivateHandler;
    std::function<void(const QByteArray &)> FRequestHandler;
    QList<QByteArray> FPendingRequests;
    bool FActivationPending = false;
    bool FStartHidden = false;
};
