// A label that reports a left click: the help labels "(?)", the help strip and the
// update link of the setup window react to clicks as buttons do.
#pragma once

#include <QLabel>

namespace modsetup {

class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace modsetup
