// How the automation server turns a client's call arguments, as the bus
// delivered them, into a member's parameters. Each type code of a member's
// signature takes one argument:
//   "n"  a 16-bit number. Any integer type is taken when its value fits in
//        16 bits (a client library may send a plain number as 32 bits);
//        a value outside the range, a Boolean, a floating-point number or
//        any other type is refused.
//   "s"  a string, and only a string (not an object path or a signature);
//        one holding U+0000 or a broken surrogate pair is refused, since
//        a path cut at U+0000 or patched with replacement characters would
//        name another file.
//   "v"  a variant: the value it carries, for the property's own type.
// A wrong count is refused as well. A refusal names the argument and
// what was wrong with it, so that the client gets an invalid-arguments error
// instead of a call carried out with a value it did not send.
#pragma once

#include <QString>
#include <QVariant>
#include <string_view>

namespace varnel {

struct DecodedArguments {
    // One value per type code: short for "n", QString for "s", the carried
    // value for "v". Empty when refused.
    QVariantList values;
    // Why the arguments were refused; empty when they were decoded.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

DecodedArguments decodeArguments(std::string_view signature, const QVariantList& arguments);

}  // namespace varnel
