#pragma once

#include <QDialog>

#include <optional>

class QDialogButtonBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the address of the TCP server to connect to: a host name or address, optionally
// with ":port" or "[v6]:port". It only returns the text; the TCP port reads it. Made anew for
// every use, so it always offers "127.0.0.1". Enter accepts, Escape cancels.
class TfrmGetIpAddress : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGetIpAddress(QWidget *parent = nullptr);

    QString IpAddress() const;

    QLabel *const Label1;
    QLineEdit *const edtIpAddress;
    QFrame *const Bevel2;
    QDialogButtonBox *const ButtonBox;
    QPushButton *const BitBtn1; // OK, the default button
    QPushButton *const BitBtn2; // Cancel
};

// Shows a fresh dialog modally over owner; the address typed when OK was chosen, else nullopt.
std::optional<QString> AskIpAddress(QWidget *owner);
