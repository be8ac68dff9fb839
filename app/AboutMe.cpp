/*
 * Builds the About dialog with absolute pixel geometry inside a fixed 292 by 182 window: an etched
 * panel holding the program icon, the bold program name, a version line, a description line and a
 * separator, with the OK button below it. Every child is placed by hand, so a change of size or
 * font means moving these rectangles too. The version comes from the global PrjInfo and is empty
 * when there is none. The OK button both carries Accepted as its modal result and accepts the
 * dialog when clicked, so exec() returns Accepted.
 */
#include "app/AboutMe.h"

#include "controls/Icons.h"
#include "controls/KoreanFixedFont.h"
#include "controls/KvGradiBtn.h"
#include "controls/KvGradiClrs.h"
#include "controls/KvGradiSets.h"
#include "core/ProjectInc.h"

#include <QFrame>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // The accessible name follows the text; a caller with empty text, such as the icon label, sets
    // its own afterwards.
    label->setAccessibleName(text);
    // Plain text, so a '<' or '&' in a caption is shown as typed and never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    return label;
}

} // namespace

TfrmAboutMe::TfrmAboutMe(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"frmAboutMe"_s);
    setWindowTitle(u"About"_s);
    setFont(KoreanFixedFont(12));
    // The children below must fit this size: the OK button at y 146 with height 25 ends at 171,
    // inside the 182-pixel height.
    setFixedSize(292, 182);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setAccessibleName(u"About"_s);
    // A lowered outer and a raised inner bevel: an etched groove.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);
    Panel1->setGeometry(8, 8, 276, 126);

    Image1 = MakeLabel(Panel1, u"Image1"_s, {}, QRect(12, 12, 28, 26));
    Image1->setAccessibleName(u"Tolvane"_s);
    // The pixmap is asked for at the label's own 28 by 26; scaled contents stretch it if the icon
    // hands back another size.
    Image1->setPixmap(ProgramIcon().pixmap(28, 26));
    Image1->setScaledContents(true);

    labCaption = MakeLabel(Panel1, u"labCaption"_s, u"Tolvane"_s, QRect(52, 14, 200, 18));
    QFont bold = labCaption->font();
    bold.setBold(true);
    labCaption->setFont(bold);
    Label2 = MakeLabel(Panel1, u"Label2"_s, u"버전:"_s, QRect(52, 40, 40, 16));
    // A null PrjInfo gives an empty version line rather than a crash.
    labVersion = MakeLabel(Panel1, u"labVersion"_s, PrjInfo ? PrjInfo->VersionText() : QString(),
                           QRect(96, 40, 160, 16));
    // Built from the label's text after it is set; with no version the name is only the prefix.
    labVersion->setAccessibleName(u"버전 "_s + labVersion->text());
    Label3 = MakeLabel(Panel1, u"Label3"_s, u"시리얼 통신 테스트 프로그램"_s,
                       QRect(52, 64, 210, 16));
    Bevel1 = new QFrame(Panel1);
    Bevel1->setObjectName(u"Bevel1"_s);
    Bevel1->setAccessibleName(u"Line"_s);
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Bevel1->setGeometry(10, 94, 256, 2);

    kvGradiColors1 = NewAboutGradiColors1(this);
    btnOK = new TkvGradiButton(this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setAccessibleName(u"O.K."_s);
    btnOK->setText(u"O.K."_s);
    btnOK->setGeometry(108, 146, 75, 25);
    btnOK->SetColors(kvGradiColors1);
    btnOK->SetModalResult(QDialog::Accepted);
    connect(btnOK, &QAbstractButton::clicked, this, &QDialog::accept);
}
