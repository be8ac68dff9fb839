// The ASCII table window as the main window's tool button opens it: one at a time, built afresh
// after it was closed.

#include "app/Ascii.h"
#include "app/MainWindow.h"
#include "core/ProjectInc.h"
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Each test gets a temporary home, PrjInfo pointing at this fixture's info for as long as the main
// window lives, and a shown main window whose error messages are collected in errors.
class AsciiFromToolBar : public ::testing::Test
{
protected:
    AsciiFromToolBar()
        : info(std::make_unique<TkvPrjInfo>())
    {
        // PrjInfo is set before the main window is constructed.
        PrjInfo = info.get();
        window = std::make_unique<TfrmMain>();
        window->SetErrorPresenter([this](const QString &text) { errors.append(text); });
        window->show();
    }
    ~AsciiFromToolBar() override
    {
        // The window is destroyed before PrjInfo is cleared.
        window.reset();
        PrjInfo = nullptr;
    }

    // Scans every top-level widget and counts only visible tables, so a hidden table is not
    // counted, and a second table shows up wherever it was parented.
    QList<TfrmAscii *> OpenTables() const
    {
        QList<TfrmAscii *> tables;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *table = qobject_cast<TfrmAscii *>(w); table && table->isVisible())
                tables.append(table);
        return tables;
    }

    static QStringList Row(const TfrmAscii &table, int row)
    {
        QStringList cells;
        for (int col = 0; col < TfrmAscii::ColCount; ++col)
            cells.append(table.Cell(col, row));
        return cells;
    }

    TempHome home;
    std::unique_ptr<TkvPrjInfo> info;
    std::unique_ptr<TfrmMain> window;
    QStringList errors;
};

TEST_F(AsciiFromToolBar, OneTableAtATimeRebuiltAfterClosing)
{
    // Pressing the tool button opens the table; AsciiWindow() returns it.
    QTest::mouseClick(window->btnAscii, Qt::LeftButton);
    QPointer<TfrmAscii> first = window->AsciiWindow();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), u"Ascii table"_s);
    // The table is not modal, so the click returns while the table stays open.
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(Row(*first, 11), (QStringList{u"\n"_s, u"10"_s, u"0a"_s, u"lf"_s, u"^J"_s}));
    EXPECT_EQ(Row(*first, 33), (QStringList{u" "_s, u"32"_s, u"20"_s, u"sp"_s, QString()}));
    EXPECT_EQ(Row(*first, 128), (QStringList{u"\x7f"_s, u"127"_s, u"7f"_s, QString(), QString()}));
    // Every character row is checked: grid row row - 1 holds Cell row row, because the title row
    // is the grid's header.
    for (int row = 1; row < TfrmAscii::RowCount; ++row)
        ASSERT_EQ(first->grdAsciiTable->item(row - 1, 0)->textAlignment()
                      & Qt::AlignHorizontal_Mask,
                  Qt::AlignHCenter)
            << row;
    EXPECT_EQ(first->grdAsciiTable->horizontalHeaderItem(0)->textAlignment()
                  & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);

    // A second press shows the same window, even after it was hidden.
    first->grdAsciiTable->selectRow(40);
    first->hide();
    QTest::mouseClick(window->btnAscii, Qt::LeftButton);
    EXPECT_EQ(window->AsciiWindow(), first.data());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(OpenTables().size(), 1);
    EXPECT_FALSE(first->grdAsciiTable->selectedItems().isEmpty());

    first->close();
    // The window is deleted some time after close(), so the test waits until the QPointer becomes
    // null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));
    // The main window must drop its pointer once the table is gone.
    EXPECT_EQ(window->AsciiWindow(), nullptr);
    EXPECT_TRUE(OpenTables().isEmpty());

    // A press after closing builds a new table: its selection is empty, and its rows are filled in
    // again.
    QTest::mouseClick(window->btnAscii, Qt::LeftButton);
    TfrmAscii *second = window->AsciiWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(second->grdAsciiTable->selectedItems().isEmpty());
    EXPECT_EQ(Row(*second, 128), (QStringList{u"\x7f"_s, u"127"_s, u"7f"_s, QString(), QString()}));
    EXPECT_EQ(OpenTables().size(), 1);
    // No errors may have been reported; on failure, the joined messages are printed.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

} // namespace
