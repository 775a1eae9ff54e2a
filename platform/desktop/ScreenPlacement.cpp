#include "ScreenPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QScreen>
#include <QWidget>

#include <optional>
#include <utility>

namespace platform {
namespace {

// Room for the window manager's frame and title bar, which are not known before the
// window is first shown.
constexpr QSize FrameAllowance(16, 40);

// The program icon's PNG files, decoded when the icon is first drawn or asked for. Qt
// decodes an added file at once (about 0.9 ms for the two), before the first frame; the
// offscreen and Wayland platforms never ask for the pixels, and X11 asks when it maps the
// window.
class ProgramIconEngine final : public QIconEngine {
public:
    explicit ProgramIconEngine(QString name) : m_name(std::move(name)) {}

    QIconEngine* clone() const override { return new ProgramIconEngine(m_name); }
    QString key() const override { return QStringLiteral("ProgramIconEngine"); }
    bool isNull() override { return false; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int size : Sizes)
            sizes.append(QSize(size, size));
        return sizes;
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return decoded().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return decoded().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return decoded().pixmap(size, scale, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        decoded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    static constexpr int Sizes[] = {48, 128};

    const QIcon& decoded() {
        if (!m_icon) {
            m_icon.emplace();
            for (const int size : Sizes)
                m_icon->addFile(QStringLiteral(":/icons/%1-%2.png").arg(m_name).arg(size),
                                QSize(size, size));
        }
        return *m_icon;
    }

    QString m_name;
    std::optional<QIcon> m_icon;
};

} // namespace

void placeOnScreen(QWidget* window, const QSize& preferred) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(preferred);
        return;
    }
    const QRect available = screen->availableGeometry();
    window->resize(
        preferred.boundedTo(available.size() - FrameAllowance).expandedTo(window->minimumSize()));
    window->move(available.center() - QPoint(window->width() / 2, window->height() / 2));
}

void useProgramIcon(const QString& name) {
    QApplication::setWindowIcon(QIcon(new ProgramIconEngine(name)));
    QGuiApplication::setDesktopFileName(name);
}

} // namespace platform
