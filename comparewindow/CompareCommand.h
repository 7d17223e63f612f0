#pragma once

// 文件 → 比较数据库…: asks for the other file (and its password while one is
// needed) and shows the comparison of the active database window's file
// with it.

class QMdiArea;

namespace torvik::dbwindow {
class TFrmDBMain;
}

namespace torvik::comparewindow {

class CompareWindow;

// Null when the user cancelled. Throws CompareError when the other file
// cannot be read for another reason than a password.
CompareWindow *compareWithAnotherFile(QMdiArea &frame, dbwindow::TFrmDBMain &window);

// The database window of the frame's active child: the database window
// itself, or the one whose file the active comparison window compares. For
// commands that act on a database window's file (undo, redo).
dbwindow::TFrmDBMain *databaseWindowOfActiveChild(const QMdiArea &frame);

} // namespace torvik::comparewindow
