#pragma once

#include <QWidget>

namespace lmt::server {

// "About": the program's version and release date; "Close" hides it.
class AboutDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr char Version[] = "V1.0 build 2";
    static constexpr char ReleaseDate[] = "January 26th 2006";

    explicit AboutDialog(QWidget* parent = nullptr);
};

} // namespace lmt::server
