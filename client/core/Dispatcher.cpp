#include "Dispatcher.h"

#include "ClientCore.h"
#include "ClientTexts.h"
#include "ReceiveSlots.h"

#include <Commands.h>
#include <MemoryMap.h>

#include <QLoggingCategory>

#include <algorithm>

namespace lmt::client {

Q_LOGGING_CATEGORY(lcDispatch, "lmt.client.dispatch")

namespace {
constexpr int kDisplayRowBase = 100;

QString PayloadDump(const LimiterMessage& m) {
    const int n = std::min<int>(m.Length, 17);
    return TokenDump(m.Data.data() + 1, n);
}
} // namespace

Dispatcher::Dispatcher(ClientCore& core, ReceiveSlots& receiveSlots) : core_(core), slots_(receiveSlots) {}

void Dispatcher::AddMemoryConsumer(MemoryRoute route, QObject* context, Active active,
                                   Deliver deliver) {
    consumers_.push_back(
        {int(route), QPointer<QObject>(context), context != nullptr, std::move(active),
         std::move(deliver)});
}

void Dispatcher::AddDisplayConsumer(DisplayRoute route, QObject* context, Active active,
                                    Deliver deliver) {
    consumers_.push_back({kDisplayRowBase + int(route), QPointer<QObject>(context),
                          context != nullptr, std::move(active), std::move(deliver)});
}

int Dispatcher::ActiveConsumers(MemoryRoute route) const {
    int n = 0;
    for (const Consumer& c : consumers_)
        if (c.row == int(route) && !(c.hasContext && !c.context) && (!c.active || c.active()))
            ++n;
    return n;
}

int Dispatcher::DeliverTo(int row, const MemoryAnswer& answer) {
    // Consumers whose dialog has gone are forgotten.
    consumers_.erase(std::remove_if(consumers_.begin(), consumers_.end(),
                                    [](const Consumer& c) { return c.hasContext && !c.context; }),
                     consumers_.end());
    // A consumer may register others or open a box that runs the event loop:
    // walk a copy.
    const std::vector<Consumer> snapshot = consumers_;
    int delivered = 0;
    for (const Consumer& c : snapshot) {
        if (c.row != row || (c.hasContext && !c.context))
            continue;
        if (c.active && !c.active())
            continue;
        c.deliver(answer);
        ++delivered;
    }
    return delivered;
}

void Dispatcher::ProcessRXMessages() {
    for (int number = 1; number <= ReceiveSlotCount; ++number) {
        RXMessageSlot& slot = slots_.Slot(number);
        if (!slot.Full)
            continue;
        const LimiterMessage message = slot.Message;
        Handle(message);
        slot.Full = false;
    }
}

void Dispatcher::Handle(const LimiterMessage& m) {
    HandleCommand(m);
    // Observers see the message once the core has acted on it.
    Q_EMIT core_.MessageArrived(m);
}

void Dispatcher::HandleCommand(const LimiterMessage& m) {
    switch (m.Command()) {
    case Cmd::FirmwareInfo: {
        if (m.Length < 5)
            return;
        const FirmwareVersion version{m.Data[2], m.Data[3], m.Data[4], m.Data[5]};
        core_.device_.limiterFirmware = version;
        Q_EMIT core_.FirmwareInfoArrived(version);
        if (core_.latestFirmware_ && FirmwareNewer(*core_.latestFirmware_, version))
            Q_EMIT core_.FirmwareUpdateAvailable(*core_.latestFirmware_, version);
        return;
    }
    case Cmd::SystemStatus: {
        const auto status = LimiterStatusFromMessage(m);
        if (!status) {
            qCWarning(lcDispatch) << "short status report dropped";
            return;
        }
        const StatusVerdict verdict = EvaluateLimiterStatus(*status);
        core_.SetPanel(2, core_.Text(*verdict.text));
        if (verdict.cover == CoverMute::Muted)
            core_.SetCoverMuted(true);
        else if (verdict.cover == CoverMute::NotMuted)
            core_.SetCoverMuted(false);
        Q_EMIT core_.LimiterStatusArrived(*status);
        return;
    }
    case Cmd::ReadAnswer:
        HandleMemoryAnswer(m);
        return;
    case Cmd::Alive:
        HandleAlive();
        return;
    case Cmd::DisplayFirmwareInfo: {
        if (m.Length < 5)
            return;
        const FirmwareVersion version{m.Data[2], m.Data[3], m.Data[4], m.Data[5]};
        core_.device_.displayFirmware = version;
        Q_EMIT core_.DisplayFirmwareInfoArrived(version);
        return;
    }
    case Cmd::DisplayStatus:
        HandleDisplayStatus(m);
        return;
    case Cmd::DisplayReadAnswer:
        HandleDisplayAnswer(m);
        return;
    default:
        if (core_.ServiceMode())
            core_.ServiceBox(txt::UnknownData, PayloadDump(m));
        return;
    }
}

void Dispatcher::HandleAlive() {
    if (!core_.LimiterPresent()) {
        // A limiter has appeared: its language, firmware and serial number.
        core_.SetLimiterPresent(true);
        using mem::DisplayLanguage, mem::SerialNumber;
        core_.GetDataFromEEPROM(DisplayLanguage.area, DisplayLanguage.address,
                                DisplayLanguage.size);
        core_.QueueCommand(Cmd::RequestFirmware);
        core_.GetDataFromEEPROM(SerialNumber.area, SerialNumber.address, SerialNumber.size);
    }
    MenuState menus = core_.Menus();
    menus.lmt = true;
    menus.display = false;
    core_.SetMenus(menus);
    core_.RestartPresence();
}

void Dispatcher::HandleDisplayStatus(const LimiterMessage& m) {
    MenuState menus = core_.Menus();
    menus.lmt = false;
    menus.display = true;
    core_.SetMenus(menus);
    core_.SetPanel(2, core_.Text(txt::ConnectedToDisplay));
    core_.RestartPresence();
    if (!core_.DisplayPresent()) {
        core_.SetDisplayPresent(true);
        core_.QueueCommand(Cmd::DisplayReadFirmware);
    }
    DisplayStatusRecord& record =
        core_.device_.displayStatus ? *core_.device_.displayStatus
                                    : core_.device_.displayStatus.emplace();
    if (m.Length >= 2) {
        switch (m.Data[2]) {
        case 0: record.stateCode = 2; break;
        case 1: record.stateCode = 4; break;
        case 2: record.stateCode = 1; break;
        case 3: record.stateCode = 8; break;
        default: break;
        }
    }
    if (m.Length >= 3)
        record.microphoneConnected = m.Data[3] == 1;
    for (int i = 0; i < 4; ++i)
        if (m.Length >= 4 + i)
            record.values[size_t(i)] = m.Data[size_t(4 + i)];
    Q_EMIT core_.DisplayStatusArrived(record);
}

void Dispatcher::HandleMemoryAnswer(const LimiterMessage& m) {
    core_.CountReceive();
    const auto answer = MemoryAnswerFromMessage(m);
    if (!answer) {
        if (core_.ServiceMode())
            core_.ServiceBox(txt::IllegalCommand, PayloadDump(m));
        return;
    }
    const MemoryRoute route = RouteMemoryAnswer(answer->bank, answer->address, answer->count);
    if (route == MemoryRoute::Illegal) {
        if (core_.ServiceMode())
            core_.ServiceBox(txt::IllegalCommand, PayloadDump(m));
    } else if (DeliverTo(int(route), *answer) == 0) {
        qCDebug(lcDispatch) << "no consumer for row" << int(route) << "; answer dropped";
    }
    // Tools see every answer, after the consumers have had theirs.
    Q_EMIT core_.MemoryAnswerArrived(*answer);
}

void Dispatcher::HandleDisplayAnswer(const LimiterMessage& m) {
    const auto answer = MemoryAnswerFromMessage(m);
    if (!answer)
        return;
    const DisplayRoute route = RouteDisplayAnswer(answer->bank, answer->address, answer->count);
    if (route != DisplayRoute::Dropped)
        DeliverTo(kDisplayRowBase + int(route), *answer);
    Q_EMIT core_.MemoryAnswerArrived(*answer);
}

} // namespace lmt::client
