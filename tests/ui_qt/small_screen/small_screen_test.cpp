// At 1024 x 768 with a scale factor of 2 the window is smaller than its controls: it
// fits the screen and scrolls, "Start", the message area and the result picture can
// each be scrolled to and clicked, and the end of a run brings "Start" and the result
// into view.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "tests/ui_qt/window_fixture.h"

namespace zeq::ui::qt::test {
namespace {

class SmallScreenTest : public WindowTest {
  protected:
    void SetUp() override {
        controllers = 4;
        ini.fw_update_enable = 1;
        ini.update_rom = 1;
        StartUp();
        LogIn(zeq::ui::test::kLevel1);
        Show();
    }

    // Scrolls the whole control into view, as the scroll bars let an operator do.
    void ScrollTo(ControlId control) {
        QWidget* widget = window.Control(control);
        const QPoint centre = widget->mapTo(window.ScrollArea()->widget(), widget->rect().center());
        window.ScrollArea()->ensureVisible(centre.x(), centre.y(), widget->width() / 2 + 1,
                                           widget->height() / 2 + 1);
    }

    // Whether `control` lies whole inside the part of the canvas the window shows, and
    // is what a click at its centre reaches.
    bool InView(ControlId control) {
        QWidget* widget = window.Control(control);
        QWidget* viewport = window.ScrollArea()->viewport();
        const QRect place(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        const QPoint centre = widget->mapTo(&window, widget->rect().center());
        return viewport->rect().contains(place) && window.childAt(centre) != nullptr &&
               (window.childAt(centre) == widget || widget->isAncestorOf(window.childAt(centre)));
    }
};

TEST_F(SmallScreenTest, TheWindowFitsTheScreenAndEveryPartCanBeScrolledTo) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->devicePixelRatio(), 2.0);
    ASSERT_EQ(screen->availableGeometry().size(), QSize(512, 384));
    const QSize canvas = window.ScrollArea()->widget()->size();
    ASSERT_GT(canvas.width(), 512);  // the template does not fit: the case at hand
    ASSERT_GT(canvas.height(), 384);

    EXPECT_TRUE(screen->availableGeometry().contains(window.frameGeometry()));
    EXPECT_EQ(window.frameGeometry().size(), QSize(512, 384));
    EXPECT_TRUE(window.ScrollArea()->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(window.ScrollArea()->verticalScrollBar()->isVisible());
    EXPECT_TRUE(ShowsModel(window, model));

    for (ControlId control :
         {id::kStart, id::kMessageArea, id::kPassPicture, id::kLockButton, id::kDevice4}) {
        SCOPED_TRACE(control);
        if (control == id::kPassPicture) model.ShowResultPicture(true);
        window.ApplyPendingNotices();
        ScrollTo(control);
        EXPECT_TRUE(InView(control));
    }
    // "Start" is clicked where the operator sees it: whatever the window shows there.
    ScrollTo(id::kStart);
    const QPoint start =
        window.Control(id::kStart)->mapTo(&window, window.Control(id::kStart)->rect().center());
    QWidget* hit = window.childAt(start);
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(&window, start));
    window.ApplyPendingNotices();
    EXPECT_TRUE(model.Busy());
}

TEST_F(SmallScreenTest, TheEndOfARunShowsStartAndTheResult) {
    for (const bool pass : {true, false}) {
        SCOPED_TRACE(pass ? "PASS" : "FAIL");
        ClickOn(id::kStart);
        ASSERT_TRUE(model.Busy());
        ScrollTo(id::kLockButton);  // the operator scrolled away
        ASSERT_FALSE(InView(id::kStart));
        model.ShowResultPicture(pass);
        model.UnlockRunControls();
        model.EndWork(/*run_ended=*/true);
        window.ApplyPendingNotices();
        EXPECT_TRUE(InView(pass ? id::kPassPicture : id::kFailPicture));
        EXPECT_TRUE(InView(id::kStart));
    }
}

}  // namespace
}  // namespace zeq::ui::qt::test
