/*
 * Registers torvik_row and forwards each call to the object bound as its first argument, passing
 * it the remaining arguments.
 */
#include "dataset/RowFunction.h"

#include <sqlite3.h>

namespace torvik::dataset {

namespace {

void callRowFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // The engine returns the pointer only for a value bound with this exact pointer type; any
    // other value, or no arguments at all, gives null.
    auto *callee = argc > 0 ? static_cast<TRowFunction *>(sqlite3_value_pointer(argv[0], kRowFunctionPointerType))
                            : nullptr;
    if (!callee) {
        sqlite3_result_error(context, "torvik_row: no callee bound", -1);
        return;
    }
    callee->call(context, argc - 1, argv + 1);
}

} // namespace

void registerRowFunction(sqlite3 *connection)
{
    // Not deterministic: the callee may count and remember what it saw.
    sqlite3_create_function(connection, kRowFunctionName, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                            callRowFunction, nullptr, nullptr);
}

} // namespace torvik::dataset
