// lmtctl's password file on arbitrary bytes: a password comes out only as one
// line of 1 to 28 characters without control characters, or an error says why.
#include <ctl/CtlCommand.h>

#include <cstdlib>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString error;
    const auto password = lmt::client::ctl::PasswordFromFileText(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    Check(password.has_value() == error.isEmpty());
    if (password) {
        Check(!password->isEmpty() && password->size() <= lmt::client::ctl::MaxPasswordLength);
        for (QChar c : *password)
            Check(c.unicode() >= 0x20 && c.unicode() != 0x7F && c.unicode() <= 0xFF);
    }
    return 0;
}
