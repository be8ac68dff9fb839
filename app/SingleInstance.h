#pragma once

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
    bool CheckInstance();
    // Boot mode 3 seen by CheckInstance: the main window is created but not shown.
    bool StartHidden() const { return FStartHidden; }
    // Runs in the first instance, on its GUI thread, whenever a later start was refused.
    // A request that came before a handler was set runs it as soon as it is set.
    void SetActivateHandler(std::function<void()> handler);

private:
    void ListenForLaterStarts(const QString &socketPath);
    void Activate();

    const TkvPrjInfo &FPrjInfo;
    std::unique_ptr<QLockFile> FLock;
    std::unique_ptr<QLocalServer> FServer;
    std::function<void()> FActivateHandler;
    bool FActivationPending = false;
    bool FStartHidden = false;
};
