// What the language tests read back from a form: every caption, item list, selection,
// tab and column title by control name, and the names the caption routines look for.
#pragma once

#include "ControlNames.h"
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

namespace control = devcfg::control;
using devcfg::PortControlName;

// Returns null when the form has no label for the panel. The tests use the result unchecked, so
// call it only for forms built with their status panels.
inline QLabel* StatusLabel(QWidget* form, devcfg::StatusPanel panel) {
    return form->findChild<QLabel*>(devcfg::StatusPanelName(panel));
}

// Four column titles come out as "Device IP/Device Name/MAC/Version"; a count of zero gives an
// empty string.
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
    // The selection is part of the snapshot because refilling a combo box can lose it. Three items
    // with the second selected give "DHCP/Auto IP/Static IP @1", and no selection ends in "@-1".
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return JoinedItems(combo->count(), [combo](int i) { return combo->itemText(i); }) + " @" +
               QString::number(combo->currentIndex());
    // Tab titles belong to the tab widget, so a plain page such as ts1 falls through to the empty
    // string at the end and its title shows up under pgc1.
    if (auto* tabs = qobject_cast<QTabWidget*>(control))
        return JoinedItems(tabs->count(), [tabs](int i) { return tabs->tabText(i); });
    if (auto* view = qobject_cast<QAbstractItemView*>(control); view && view->model())
        return JoinedItems(view->model()->columnCount(), [view](int i) {
            return view->model()->headerData(i, Qt::Horizontal).toString();
        });
    return QString();
}

// findChildren returns descendants but not the form itself, so the map starts with the form's
// window title. Being sorted by name, two snapshots can be compared whatever the order of the
// children. If two controls share a name, the later one replaces the earlier.
inline QMap<QString, QString> Captions(QWidget* form) {
    QMap<QString, QString> captions{{form->objectName(), form->windowTitle()}};
    for (QObject* control : form->findChildren<QObject*>()) {
        // Names beginning with "qt_" are those Qt gives its own helper widgets, such as the stack
        // inside a tab widget. They and unnamed objects are not controls the tests ask for.
        if (!control->objectName().isEmpty() && !control->objectName().startsWith("qt_"))
            captions[control->objectName()] = CaptionOf(control);
    }
    return captions;
}

// Takes a full snapshot to read one entry. An absent control gives the same empty string as an
// empty caption, so check presence with contains on the result of Captions.
inline QString Caption(QWidget* form, const QString& name) {
    return Captions(form).value(name);
}

inline const QStringList MainButtons{control::btn_Search,
                                     control::btn_Open,
                                     control::btn_Read,
                                     control::btn_ReadTemp,
                                     control::btn_Reset,
                                     control::btn_SaveConfig,
                                     control::btn_Default,
                                     control::btn_BaseSave,
                                     PortControlName(control::btn_SaveCOM, 0),
                                     PortControlName(control::btn_SaveCOM, 1),
                                     PortControlName(control::btn_SaveCOM, 2)};
inline const QStringList BaseLabels{
    control::lbl_LocationURLPort, control::lbl_HTTPServerPort, control::lbl_Id,
    control::lbl_IdType,          control::lbl_username,       control::lbl_password,
    control::lbl_ModName,         control::lbl_UserMAC,        control::lbl_AddrType,
    control::lbl_StaticIP,        control::lbl_GatewayIP,      control::lbl_SubnetMask};
// Without the port digit.
inline const QStringList PortLabels{control::lbl_BaudRate,       control::lbl_PDS,
                                    control::lbl_FlowControl,    control::lbl_LocalPort,
                                    control::lbl_RemotePort,     control::lbl_WorkMode,
                                    control::lbl_TCPSvrCount,    control::lbl_TCPSvrCount_Info,
                                    control::lbl_TCPStyle,       control::lbl_ModbusTCP,
                                    control::lbl_RemoteIP,       control::lbl_TimeOut,
                                    control::lbl_UARTTime,       control::lbl_UARTLength,
                                    control::lbl_TimeOut_Info,   control::lbl_UARTTime_Info,
                                    control::lbl_UARTLength_Info};
// The order matters to MainFixture, which adds the first three entries, then the separator, then
// the last one.
inline const QStringList DeviceMenuEntries{control::mniN3, control::mniN4, control::mniN7,
                                           control::mniN6};

// Every control of the main window whose caption comes from the language list.
inline QStringList MainCaptionedControls() {
    QStringList names{
        control::mniN1,        control::mniEnglish1, control::mniN2,        control::grp_SearchList,
        control::grp_BaseSave, control::lv1,         control::cbb_AddrType, control::ts1,
        control::ts2,          control::ts3};
    names << DeviceMenuEntries << MainButtons << BaseLabels;
    // Each port adds 19 names, the 17 labels plus the style box and the check box, so 57 for the
    // three ports. The digits run from 0, unlike those of ts1 to ts3.
    for (const QString digit : {"0", "1", "2"}) {
        for (const QString& label : PortLabels)
            names << label + digit;
        names << control::cbb_TCPStyle + digit << control::chk_RFC2217 + digit;
    }
    for (devcfg::StatusPanel panel : devcfg::StatusPanels)
        names << devcfg::StatusPanelName(panel);
    return names;
}

} // namespace langtest
