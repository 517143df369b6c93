// The password store and the login dialog.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "login_dialog.h"
#include "password_store.h"
#include "shell_test_pages.h"

namespace varnok_test {
namespace {

using Varnok::LoginDialog;
using Varnok::PasswordStore;

// The login flag lives in the singleton store and outlasts any dialog, so it is cleared before and
// after each test. fileBytes gives an empty array when the file cannot be opened; writeRaw
// truncates and plants bytes without going through the store.
class LoginTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        PasswordStore::instance().setLoggedIn(false);
    }
    void TearDown() override {
        PasswordStore::instance().setLoggedIn(false);
        ShellTest::TearDown();
    }
    static QByteArray fileBytes() {
        QFile f(PasswordStore::instance().path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeRaw(const QByteArray& bytes) {
        QFile f(PasswordStore::instance().path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

// Looks up the dialog's widgets by object name; a renamed widget leaves a null pointer that fails
// on first use.
struct Form {
    explicit Form(LoginDialog& d)
        : psw(d.findChild<QLineEdit*>("lePsw")),
          newPsw(d.findChild<QLineEdit*>("leNewPsw")),
          confirm(d.findChild<QLineEdit*>("leConfirmPsw")),
          tips(d.findChild<QLabel*>("lblTips")),
          login(d.findChild<QPushButton*>("pbLogin")) {}
    QLineEdit* psw;
    QLineEdit* newPsw;
    QLineEdit* confirm;
    QLabel* tips;
    QPushButton* login;
};

// An editor counts as marked when its Base palette color is pure red.
bool isRed(QLineEdit* e) {
    return e->palette().color(QPalette::Base) == QColor(Qt::red);
}

// The file holds the 16-byte digest of the password with a fixed run of digits appended. Cut to 15
// bytes it must fail, while bytes past the 16th are ignored, since only the first 16 are compared.
TEST_F(LoginTest, TheStoreVerifiesWhatItWrote) {
    PasswordStore& store = PasswordStore::instance();
    EXPECT_FALSE(store.fileExists());
    EXPECT_FALSE(store.check("secret1")) << "no file refuses every password";
    ASSERT_TRUE(store.write("secret1"));
    EXPECT_TRUE(store.check("secret1"));
    EXPECT_FALSE(store.check("secret2"));
    EXPECT_EQ(fileBytes(), PasswordStore::digest("secret1738205194613"));

    const QByteArray digest = fileBytes();
    writeRaw(digest.left(15));
    EXPECT_FALSE(store.check("secret1")) << "15 bytes never verify";
    writeRaw(digest + "tail");
    EXPECT_TRUE(store.check("secret1")) << "the first 16 bytes are compared";
}

// For each line-end byte, tries pass0, pass1 and onward until a salted digest contains that byte,
// then checks the write still yields exactly 16 bytes and verifies; a read or write that altered
// that byte would change the size or break the check.
TEST_F(LoginTest, DigestsHoldingLineEndsVerify) {
    for (char end : {'\n', '\r'}) {
        QString password;
        for (int i = 0; password.isEmpty(); ++i) {
            const QString p = QStringLiteral("pass%1").arg(i);
            if (PasswordStore::digest(PasswordStore::saltedText(p)).contains(end)) {
                password = p;
            }
        }
        ASSERT_TRUE(PasswordStore::instance().write(password));
        EXPECT_EQ(fileBytes().size(), 16);
        EXPECT_TRUE(PasswordStore::instance().check(password)) << password.toStdString();
    }
}

// Logging in first lets the child's dialog open logged in, so its first click goes to Modify.
// Output is flushed before fork so buffered text is not written by both processes.
TEST_F(LoginTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
    ASSERT_TRUE(PasswordStore::instance().write("oldpass1"));
    PasswordStore::instance().setLoggedIn(true);
    const QByteArray before = fileBytes();
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Files may grow to 8 bytes: the 16-byte digest cannot be written.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The child reports through exit code bits: 1 if the write claimed success, 2 if the
        // failure note is missing, 4 if the new editors are not marked. _exit skips the child's
        // static destructors and the test framework's exit handling.
        int result = 0;
        if (PasswordStore::instance().write("newpass1")) {
            result |= 1;
        }
        LoginDialog dialog;
        Form form(dialog);
        form.login->click();  // Modify
        form.newPsw->setText("newpass1");
        form.confirm->setText("newpass1");
        form.login->click();  // OK
        if (form.tips->text() != " Note: Failed to modify password.") {
            result |= 2;
        }
        if (!isRed(form.newPsw) || !isRed(form.confirm)) {
            result |= 4;
        }
        _exit(result);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "write reported success";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "no failure note";
    EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "editors not marked";
    // The failed write must leave the old file byte for byte, so the old password still verifies.
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(PasswordStore::instance().check("oldpass1"));
}

// Returns the permission bits including setuid, setgid and sticky, or 0 when stat fails, so a
// missing file never matches 0600.
mode_t modeOf(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST_F(LoginTest, TheDigestIsTheUsersAlone) {
    // Under umask 022 a plain create gives 0644, so a mode of 0600 is the store's doing, not the
    // umask's.
    const mode_t oldMask = ::umask(022);
    const QString path = PasswordStore::instance().path();
    ASSERT_TRUE(PasswordStore::instance().write("secret1"));
    EXPECT_EQ(modeOf(path), 0600u);
    // A copy made readable by others is closed again by the next change of password.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    ASSERT_TRUE(PasswordStore::instance().write("secret2"));
    EXPECT_EQ(modeOf(path), 0600u);
    ::umask(oldMask);
}

// The user's guide's commands that provision the password make a file the store accepts, and
// only for a password the login dialog can take (6 to 15 characters of codes 1 to 127).
TEST_F(LoginTest, TheGuidesProvisioningCommandWritesAFileTheStoreAccepts) {
    QFile readme(QStringLiteral(VARNOK_FIXTURES_DIR "/../../docs/user-guide.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    // The fenced block that holds the salt, without its change of folder.
    QStringList block;
    // Each fence line toggles inBlock and clears the collected lines; inside a block every line
    // but a cd is kept. Once a block has held the digits the store appends to each password, its
    // closing fence ends the scan, leaving that block's lines collected.
    bool inBlock = false;
    bool found = false;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("```"))) {
            if (inBlock && found) {
                break;
            }
            inBlock = !inBlock;
            block.clear();
            continue;
        }
        if (inBlock) {
            found = found || line.contains(QLatin1String("738205194613"));
            if (!line.startsWith(QLatin1String("cd "))) {
                block << line;
            }
        }
    }
    ASSERT_TRUE(found) << "a provisioning command in the user's guide";
    // The script runs in the store's folder, its cd lines having been dropped, so it writes where
    // the store reads.
    const QString folder = QFileInfo(PasswordStore::instance().path()).absolutePath();
    // Lengths 6 and 15 are written, 5 and 16 are not, nor is the accented row.
    const struct {
        const char* password;
        bool written;
    } rows[] = {
        {"fieldpass7", true},
        {"sixchr", true},
        {"fifteen-chars-x", true},
        {"short", false},
        {"sixteen-chars-xx", false},
        {"f\xc3\xa9ldpass7", false},  // an accent: the dialog's editor refuses it
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.password);
        QFile::remove(PasswordStore::instance().path());
        QProcess shell;
        shell.setWorkingDirectory(folder);
        shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), block.join(QLatin1Char('\n'))});
        ASSERT_TRUE(shell.waitForStarted());
        shell.write(QByteArray(r.password) + "\n");
        shell.closeWriteChannel();
        ASSERT_TRUE(shell.waitForFinished(30000));
        ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
        if (!r.written) {
            EXPECT_FALSE(QFile::exists(PasswordStore::instance().path()));
            EXPECT_TRUE(shell.readAllStandardOutput().contains("Not written"));
            continue;
        }
        // A written file must be a 16-byte digest with mode 0600 that verifies its own password
        // and refuses another.
        EXPECT_EQ(fileBytes().size(), 16);
        EXPECT_EQ(modeOf(PasswordStore::instance().path()), 0600u);
        EXPECT_TRUE(PasswordStore::instance().check(QString::fromUtf8(r.password)));
        EXPECT_FALSE(PasswordStore::instance().check("fieldpass8"));
    }
}

// Mode 0 asks for the password, mode 1 follows a correct login and offers Modify, mode 2 shows the
// new-password editors with OK. A second dialog opens straight in mode 1 with "xxxxxx" in the
// password editor, because the store still holds the login flag.
TEST_F(LoginTest, ModesFollowTheLogin) {
    ASSERT_TRUE(PasswordStore::instance().write("secret1"));
    LoginDialog dialog;
    Form form(dialog);
    EXPECT_EQ(dialog.mode(), 0);
    EXPECT_EQ(dialog.windowTitle(), "UnLoged");
    EXPECT_EQ(form.login->text(), "Login");
    EXPECT_TRUE(form.newPsw->isHidden());

    form.psw->setText("secret1");
    form.login->click();
    EXPECT_EQ(dialog.mode(), 1);
    EXPECT_EQ(dialog.windowTitle(), "Logged");
    EXPECT_EQ(form.login->text(), "Modify");
    EXPECT_FALSE(form.psw->isEnabled());
    EXPECT_TRUE(PasswordStore::instance().isLoggedIn());

    form.login->click();
    EXPECT_EQ(dialog.mode(), 2);
    EXPECT_EQ(dialog.windowTitle(), "Modify Password");
    EXPECT_EQ(form.login->text(), "OK");
    EXPECT_TRUE(form.psw->isHidden());
    EXPECT_FALSE(form.newPsw->isHidden());

    LoginDialog again;
    EXPECT_EQ(again.mode(), 1) << "the flag lasts for the run";
    EXPECT_EQ(Form(again).psw->text(), "xxxxxx");
}

// Checks run in order: empty, then length ("abc12" has 5 characters), then the digest ("wrong12"
// has a valid length). Each failure marks the editor red and keeps mode 0; new text clears the
// mark.
TEST_F(LoginTest, LoginNotes) {
    ASSERT_TRUE(PasswordStore::instance().write("secret1"));
    const std::pair<const char*, const char*> cases[] = {
        {"", " Note: Password should not be empty."},
        {"abc12", " Note: Length of Password should be 6 - 15."},
        {"wrong12", " Note: Password is invalid."},
    };
    for (const auto& [typed, note] : cases) {
        LoginDialog dialog;
        Form form(dialog);
        form.psw->setText(typed);
        form.login->click();
        EXPECT_EQ(form.tips->text(), note) << typed;
        EXPECT_TRUE(isRed(form.psw)) << typed;
        EXPECT_EQ(dialog.mode(), 0);
        form.psw->setText(QStringLiteral("x"));
        EXPECT_FALSE(isRed(form.psw)) << "typing clears the mark";
    }
}

// The new password is checked before the confirmation, so "abc" with an empty confirmation marks
// only the new editor. "Newpass1" is refused against "newpass1", so the comparison is
// case-sensitive; reusing the old password marks both. Each case logs in first so one click
// reaches mode 2, which stays after success. Only the last case writes, so newpass1 verifies and
// secret1 does not.
TEST_F(LoginTest, ModifyNotes) {
    ASSERT_TRUE(PasswordStore::instance().write("secret1"));
    struct Case {
        const char* n;
        const char* c;
        const char* note;
        bool newRed;
        bool confirmRed;
    };
    const Case cases[] = {
        {"", "", " Note: New Password should not be empty.", true, false},
        {"abc", "", " Note: Length of New Password should be 6 - 15.", true, false},
        {"newpass1", "", " Note: Confirm Password should not be empty.", false, true},
        {"newpass1", "abc", " Note: Length of Confirm Password should be 6 - 15.", false, true},
        {"newpass1", "Newpass1", " Note: Confirm Password is different with the New Password.",
         false, true},
        {"secret1", "secret1", " Note: New Password should not be the same as the old one.", true,
         true},
        {"newpass1", "newpass1", " Note: Succeed to modify password.", false, false},
    };
    for (const Case& c : cases) {
        PasswordStore::instance().setLoggedIn(true);
        LoginDialog dialog;
        Form form(dialog);
        form.login->click();
        form.newPsw->setText(c.n);
        form.confirm->setText(c.c);
        form.login->click();
        EXPECT_EQ(form.tips->text(), c.note) << c.n << "/" << c.c;
        EXPECT_EQ(isRed(form.newPsw), c.newRed) << c.n << "/" << c.c;
        EXPECT_EQ(isRed(form.confirm), c.confirmRed) << c.n << "/" << c.c;
        EXPECT_EQ(dialog.mode(), 2);
    }
    EXPECT_TRUE(PasswordStore::instance().check("newpass1"));
    EXPECT_FALSE(PasswordStore::instance().check("secret1"));
}

// Every editor holds at most 15 characters, a 16-character text being cut to 15, and its validator
// refuses code 0x80 while taking printable ASCII and code 127.
TEST_F(LoginTest, EditorsTakeFifteenAsciiCharacters) {
    LoginDialog dialog;
    for (QLineEdit* e : dialog.findChildren<QLineEdit*>()) {
        EXPECT_EQ(e->maxLength(), 15);
        e->setText(QString(16, QLatin1Char('a')));
        EXPECT_EQ(e->text().size(), 15) << "a 16th character is refused";
        QString high(QChar(0x80));
        int pos = 0;
        EXPECT_EQ(e->validator()->validate(high, pos), QValidator::Invalid);
        QString ascii = QStringLiteral("a~\x7f");
        EXPECT_EQ(e->validator()->validate(ascii, pos), QValidator::Acceptable);
    }
}

}  // namespace
}  // namespace varnok_test
