#pragma once

// One SQL function, "torvik_row(callee, ...)", registered on every
// connection, through which a higher layer computes values inside a
// statement: the first argument is an object of the program's own, bound with
// sqlite3_bind_pointer (SQL text cannot make one), and it answers the call
// from the other arguments. A statement typed by a user cannot reach it: a
// pointer that was not bound arrives as NULL and the call fails.

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace torvik::dataset {

inline constexpr const char *kRowFunctionName = "torvik_row";
// The pointer type sqlite3_bind_pointer is given with the callee.
inline constexpr const char *kRowFunctionPointerType = "torvik_row_function";

class TRowFunction {
public:
    virtual ~TRowFunction() = default;
    // args: the arguments after the callee. Sets the result (or an error) on context.
    virtual void call(sqlite3_context *context, int argc, sqlite3_value **args) = 0;
};

void registerRowFunction(sqlite3 *connection);

} // namespace torvik::dataset
