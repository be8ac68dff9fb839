#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class TkvGradiButton;
class TkvGradiColors;

// The About box: product name, version and what the program is for.
class TfrmAboutMe : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAboutMe(QWidget *parent = nullptr);

    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *labCaption = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *labVersion = nullptr;
    QLabel *Label3 = nullptr;
    QFrame *Bevel1 = nullptr;
    TkvGradiButton *btnOK = nullptr;
    TkvGradiColors *kvGradiColors1 = nullptr;
};
