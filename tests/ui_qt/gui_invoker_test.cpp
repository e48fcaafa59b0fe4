// Work a worker thread needs from the GUI thread: message boxes and the serial-number
// window asked from a worker are answered there, and a stop request releases a worker
// that waits for an answer (closing the window it waits for).
#include "ui/qt/gui_invoker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "ui/qt/message_boxes.h"
#include "ui/qt/serial_number_window.h"

namespace zeq::ui::qt::test {
namespace {

constexpr int kWaitMs = 10000;  // a bound for a failing test, never reached by a passing one

// A modal window runs its own event loop inside the one the test spins, so the test
// answers it from a timer, which fires inside that inner loop.
template <typename Window>
class AnswerWhenShown {
  public:
    explicit AnswerWhenShown(std::function<void(Window*)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget())) {
                timer_.stop();
                shown_ = true;
                answer_(window);
            }
        });
        timer_.start(5);
    }
    bool Shown() const { return shown_; }

  private:
    std::function<void(Window*)> answer_;
    QTimer timer_;
    bool shown_ = false;
};

TEST(GuiInvoker, AQuestionAskedFromAWorkerIsAnsweredOnTheGuiThread) {
    GuiInvoker invoker;
    QtMessageBoxes boxes(invoker, "742XRTORVELIN");
    QString text;
    QString title;
    AnswerWhenShown<QMessageBox> operator_answers([&](QMessageBox* box) {
        text = box->text();
        title = box->windowTitle();
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    std::atomic<int> answer{-1};
    std::jthread worker([&] { answer = boxes.AskYesNo("Restart now?\r\n") ? 1 : 0; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer != -1; }, kWaitMs));
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(text, "Restart now?");
    EXPECT_EQ(title, "742XRTORVELIN");
}

// The question before a file without an image header is written has No as its default:
// Enter (or a scanner's line end) answers No; only a click on Yes is Yes.
TEST(GuiInvoker, AQuestionWithNoAsDefaultIsAnsweredNoByEnterOrAStop) {
    GuiInvoker invoker;
    QtMessageBoxes boxes(invoker, "742XRTORVELIN");
    for (const bool click_yes : {false, true}) {
        SCOPED_TRACE(click_yes ? "Yes clicked" : "Enter");
        QMessageBox::StandardButton default_button = QMessageBox::NoButton;
        AnswerWhenShown<QMessageBox> operator_answers([&](QMessageBox* box) {
            default_button = box->standardButton(box->defaultButton());
            if (click_yes) {
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            } else {
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        std::atomic<int> answer{-1};
        std::jthread worker([&] {
            answer = boxes.AskYesNoDefaultNo("saved.rom has no image header.\r\n", {}) ? 1 : 0;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer != -1; }, kWaitMs));
        worker.join();
        EXPECT_EQ(answer, click_yes ? 1 : 0);
        EXPECT_EQ(default_button, QMessageBox::No);
    }
    // A signal that ends the program while nobody answers: No, and the box goes.
    std::stop_source stop;
    std::jthread signal;
    AnswerWhenShown<QMessageBox> nobody(
        [&](QMessageBox*) { signal = std::jthread([&] { stop.request_stop(); }); });
    std::atomic<int> answer{-1};
    std::jthread worker([&] {
        answer = boxes.AskYesNoDefaultNo("saved.rom has no image header.", stop.get_token());
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer != -1; }, kWaitMs));
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(
        QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, kWaitMs));
}

TEST(GuiInvoker, ASerialNumberAskedFromAWorkerComesBackToIt) {
    GuiInvoker invoker;
    AnswerWhenShown<SerialNumberWindow> scanner([](SerialNumberWindow* window) {
        QTest::keyClicks(window->EntryBox(), "a1b2c3d4");
        QTest::keyClick(window->EntryBox(), Qt::Key_Return);
    });
    std::optional<std::optional<std::string>> serial;
    std::atomic<bool> done{false};
    std::jthread worker([&] {
        serial = invoker.Call<std::optional<std::string>>([](std::stop_token stop) {
            return RunSerialNumberWindow(nullptr, {.slot = 1}, 8, stop);
        });
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kWaitMs));
    worker.join();
    ASSERT_TRUE(serial.has_value());
    EXPECT_EQ(*serial, "A1B2C3D4");
}

// The job's time limit stops its workers; one waiting for an operator must not hang,
// and the box it waited for must not stay on the screen.
TEST(GuiInvoker, AStopRequestReleasesAWaitingWorkerAndClosesItsBox) {
    GuiInvoker invoker;
    QtMessageBoxes boxes(invoker, "742XRTORVELIN");
    std::stop_source stop;
    std::atomic<bool> released{false};
    std::jthread time_limit;
    // Nobody answers: once the box is up, the time limit stops the job from its own thread.
    AnswerWhenShown<QMessageBox> nobody([&](QMessageBox*) {
        EXPECT_FALSE(released);
        time_limit = std::jthread([&] { stop.request_stop(); });
    });
    std::jthread worker([&] {
        boxes.ShowOk("\r\n\r\nScan BarCode Failed!!!!!!\r\n\r\n", stop.get_token());
        released = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return released.load(); }, kWaitMs));
    EXPECT_TRUE(nobody.Shown());
    EXPECT_TRUE(
        QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, kWaitMs));
}

TEST(GuiInvoker, WorkNotYetStartedWhenTheStopComesNeverRuns) {
    GuiInvoker invoker;
    std::stop_source stop;
    std::atomic<int> runs{0};
    std::optional<int> result = 0;
    std::jthread worker([&] {
        result = invoker.Call<int>([&](std::stop_token) { return ++runs; }, stop.get_token());
    });
    // The GUI thread is busy (not running its loop) while the stop comes.
    std::this_thread::yield();
    stop.request_stop();
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(runs, 0);
}

TEST(GuiInvoker, OnTheGuiThreadTheWorkRunsAtOnce) {
    GuiInvoker invoker;
    EXPECT_TRUE(invoker.OnGuiThread());
    EXPECT_EQ(invoker.Call<int>([](std::stop_token) { return 7; }), 7);
}

}  // namespace
}  // namespace zeq::ui::qt::test
