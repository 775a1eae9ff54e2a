// What the language tests read back from a form: every caption, item list, selection,
// tab and column title by control name, and the names the caption routines look for.
#pragma once

#include "untLang.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace langtest {

inline QLabel* StatusLabel(QWidget* form, devcfg::StatusPanel panel) {
    return form->findChild<QLabel*>(devcfg::StatusPanelName(panel));
}

inline QString JoinedItems(int count, const std::function<QString(int)>& item) {
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << item(i);
    return items.join('/');
}

inline QString CaptionOf(QObject* control) {
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title();
    if (auto* menu = qobject_cast<QMenu*>(control))
        return menu->title();
    if (auto* action = qobject_cast<QAction*>(control))
        return action->text();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return JoinedItems(combo->count(), [combo](int i) { return combo->itemText(i); }) + " @" +
               QString::number(combo->currentIndex());
    if (auto* tabs = qobject_cast<QTabWidget*>(control))
        return JoinedItems(tabs->count(), [tabs](int i) { return tabs->tabText(i); });
    if (auto* view = qobject_cast<QAbstractItemView*>(control); view && view->model())
        return JoinedItems(view->model()->columnCount(), [view](int i) {
            return view->model()->headerData(i, Qt::Horizontal).toString();
        });
    return QString();
}

inline QMap<QString, QString> Captions(QWidget* form) {
    QMap<QString, QString> captions{{form->objectName(), form->windowTitle()}};
    for (QObject* control : form->findChildren<QObject*>()) {
        if (!control->objectName().isEmpty() && !control->objectName().startsWith("qt_"))
            captions[control->objectName()] = CaptionOf(control);
    }
    return captions;
}

inline QString Caption(QWidget* form, const QString& name) {
    return Captions(form).value(name);
}

inline const QStringList MainButtons{
    "btn_Search",  "btn_Open",     "btn_Read",     "btn_ReadTemp", "btn_Reset",   "btn_SaveConfig",
    "btn_Default", "btn_BaseSave", "btn_SaveCOM0", "btn_SaveCOM1", "btn_SaveCOM2"};
inline const QStringList BaseLabels{"lbl_LocationURLPort", "lbl_HTTPServerPort", "lbl_Id",
                                    "lbl_IdType",          "lbl_username",       "lbl_password",
                                    "lbl_ModName",         "lbl_UserMAC",        "lbl_AddrType",
                                    "lbl_StaticIP",        "lbl_GatewayIP",      "lbl_SubnetMask"};
// Without the port digit.
inline const QStringList PortLabels{
    "lbl_BaudRate",       "lbl_PDS",        "lbl_FlowControl",  "lbl_LocalPort",
    "lbl_RemotePort",     "lbl_WorkMode",   "lbl_TCPSvrCount",  "lbl_TCPSvrCount_Info",
    "lbl_TCPStyle",       "lbl_ModbusTCP",  "lbl_RemoteIP",     "lbl_TimeOut",
    "lbl_UARTTime",       "lbl_UARTLength", "lbl_TimeOut_Info", "lbl_UARTTime_Info",
    "lbl_UARTLength_Info"};
inline const QStringList DeviceMenuEntries{"mniN3", "mniN4", "mniN7", "mniN6"};

// Every control of the main window whose caption comes from the language list.
inline QStringList MainCaptionedControls() {
    QStringList names{"mniN1",        "mniEnglish1", "mniN2",        "grp_SearchList",
                      "grp_BaseSave", "lv1",         "cbb_AddrType", "ts1",
                      "ts2",          "ts3"};
    names << DeviceMenuEntries << MainButtons << BaseLabels;
    for (const QString digit : {"0", "1", "2"}) {
        for (const QString& label : PortLabels)
            names << label + digit;
        names << "cbb_TCPStyle" + digit << "chk_RFC2217" + digit;
    }
    for (devcfg::StatusPanel panel : devcfg::StatusPanels)
        names << devcfg::StatusPanelName(panel);
    return names;
}

} // namespace langtest
