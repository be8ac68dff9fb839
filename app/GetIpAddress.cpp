#include "app/GetIpAddress.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmGetIpAddress::TfrmGetIpAddress(QWidget *parent)
    : QDialog(parent),
      Label1(new QLabel(u"Input IP Address :"_s, this)),
      edtIpAddress(new QLineEdit(u"127.0.0.1"_s, this)),
      Bevel2(new QFrame(this)),
      ButtonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      BitBtn1(ButtonBox->button(QDialogButtonBox::Ok)),
      BitBtn2(ButtonBox->button(QDialogButtonBox::Cancel))
{
    setWindowTitle(u"Input IP address"_s);
    QFont uiFont = QApplication::font();
    uiFont.setPixelSize(11);
    setFont(uiFont);
    setFixedSize(339, 160);

    edtIpAddress->setFixedWidth(207);
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setFrameShadow(QFrame::Sunken);
    // The default button answers Enter from the line edit.
    BitBtn1->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(edtIpAddress);
    layout->addWidget(Bevel2);
    layout->addStretch();
    layout->addWidget(ButtonBox);

    connect(ButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setTabOrder(edtIpAddress, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    edtIpAddress->setFocus();
    // The preset address is selected, so typing replaces it whole.
    edtIpAddress->selectAll();
}

QString TfrmGetIpAddress::IpAddress() const
{
    return edtIpAddress->text();
}

std::optional<QString> AskIpAddress(QWidget *owner)
{
    // The dialog lives on the stack; its text is read before it is destroyed at return.
    TfrmGetIpAddress dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The text is returned as typed, unchecked, and may be empty.
    return dialog.IpAddress();
}
