#pragma once

// The widths the user gave a grid's columns by hand, per table and field, for
// as long as the window lives: showing another page and coming back finds
// them as they were left.

#include <map>
#include <optional>
#include <string>

namespace torvik::dbwindow {

class UserColumnWidths {
public:
    void remember(const std::string &table, const std::string &field, int width) { widths_[table][field] = width; }
    std::optional<int> of(const std::string &table, const std::string &field) const
    {
        const auto t = widths_.find(table);
        if (t == widths_.end())
            return std::nullopt;
        const auto f = t->second.find(field);
        return f == t->second.end() ? std::nullopt : std::optional<int>(f->second);
    }

private:
    std::map<std::string, std::map<std::string, int>> widths_;
};

} // namespace torvik::dbwindow
