#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

// ser2net serving one serial device with telnet(rfc2217) on 127.0.0.1 and a free port,
// for as long as the object lives (or until Stop).
class Ser2netServer
{
public:
    // The installed ser2net, or empty (Debian puts it in /usr/sbin, which a user's PATH may lack).
    static QString Program()
    {
        const QString found = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
        if (!found.isEmpty())
            return found;
        return QStandardPaths::findExecutable(
            QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }

    explicit Ser2netServer(const QString &device)
        : FDevice(device)
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return;
        FPort = probe.serverPort();
        probe.close();
        QFile config(FDir.filePath(QStringLiteral("ser2net.yaml")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        QByteArray yaml =
            "%YAML 1.1\n---\nconnection: &com\n  accepter: telnet(rfc2217),tcp,127.0.0.1,";
        yaml.append(QByteArray::number(FPort)).append("\n  connector: serialdev,");
        yaml.append(QFile::encodeName(device))
            .append(",9600n81,local\n  options:\n    kickolduser: true\n");
        config.write(yaml);
        config.close();
        Start();
    }

    ~Ser2netServer() { Stop(); }
    Ser2netServer(const Ser2netServer &) = delete;
    Ser2netServer &operator=(const Ser2netServer &) = delete;

    quint16 Port() const { return FPort; }
    bool IsRunning() const { return FRunning; }
    QString Url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(FPort); }

    // Starts ser2net and waits until it accepts connections.
    bool Start()
    {
        if (FPort == 0)
            return false;
        // It says that it cannot start mDNS on a machine without it; nothing to see.
        FProcess.setStandardOutputFile(QProcess::nullDevice());
        FProcess.setStandardErrorFile(QProcess::nullDevice());
        // -n: stay in the foreground; -u: no UUCP lock files (the test owns the pty).
        FProcess.start(Program(),
                       {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"),
                        FDir.filePath(QStringLiteral("ser2net.yaml")), QStringLiteral("-P"),
                        FDir.filePath(QStringLiteral("ser2net.pid"))});
        if (!FProcess.waitForStarted(5000))
            return false;
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && FProcess.state() == QProcess::Running) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, FPort);
            if (socket.waitForConnected(200)) {
                socket.abort();
                // Let ser2net see the probe go before a real client comes.
                QThread::msleep(50);
                FRunning = true;
                return true;
            }
            QThread::msleep(20);
        }
        return false;
    }

    void Stop()
    {
        FRunning = false;
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.terminate();
        if (!FProcess.waitForFinished(3000)) {
            FProcess.kill();
            FProcess.waitForFinished(3000);
        }
    }

private:
    QString FDevice;
    QTemporaryDir FDir;
    QProcess FProcess;
    quint16 FPort = 0;
    bool FRunning = false;
};
