// The login window through its widgets: what is typed, how it is closed, and the
// levels it leaves.
#include "ui/qt/login_window.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <vector>

namespace zeq::ui::qt::test {
namespace {

enum class Close { kEnter, kOkButton, kEscape, kCancelButton };

struct LoginCase {
    const char* typed;
    Close close;
    QDialog::DialogCode result;
    UnlockLevels levels;
};

TEST(LoginWindow, GrantsTheLevelOfThePasswordTypedAndClosesEitherWay) {
    const std::vector<LoginCase> cases = {
        {"quilter", Close::kEnter, QDialog::Accepted, {true, false}},
        {"QUILTER", Close::kOkButton, QDialog::Accepted, {true, false}},
        {"Marvos ", Close::kEnter, QDialog::Accepted, {true, true}},
        {" mArvos", Close::kOkButton, QDialog::Accepted, {true, true}},
        {"marvos", Close::kEscape, QDialog::Rejected, {}},
        {"quilter", Close::kCancelButton, QDialog::Rejected, {}},
        {"secret", Close::kEnter, QDialog::Accepted, {}},
        {"", Close::kOkButton, QDialog::Accepted, {}},
        // Only seven characters fit: the eighth is not typed and spoils nothing.
        {"QUILTERX", Close::kEnter, QDialog::Accepted, {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "'" << c.typed << "' closed by " << static_cast<int>(c.close));
        LoginWindow window;
        window.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::keyClicks(window.PasswordBox(), QString::fromLatin1(c.typed));
        switch (c.close) {
            case Close::kEnter:
                QTest::keyClick(window.PasswordBox(), Qt::Key_Return);
                break;
            case Close::kOkButton:
                QTest::mouseClick(window.OkButton(), Qt::LeftButton);
                break;
            case Close::kEscape:
                QTest::keyClick(window.PasswordBox(), Qt::Key_Escape);
                break;
            case Close::kCancelButton:
                QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
                break;
        }
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), c.result);
        EXPECT_EQ(window.Levels(), c.levels);
    }
}

TEST(LoginWindow, MasksThePasswordAndHoldsSevenCharacters) {
    LoginWindow window;
    EXPECT_EQ(window.windowTitle(), "Login");
    EXPECT_EQ(window.PasswordBox()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.PasswordBox()->maxLength(), 7);
    EXPECT_TRUE(window.OkButton()->isDefault());
}

}  // namespace
}  // namespace zeq::ui::qt::test
