#pragma once

// Names and limits of the single-instance guard and of the forward between two launches: the
// lock file tells a launch that an instance runs, the socket carries its files to it; both live
// in the user's runtime folder, which only that user can enter.

#include <QString>

#include <chrono>
#include <cstdint>

namespace instance_protocol {

// The application's reverse-domain name, shared by every launch of this user.
inline const QString kLockFileName = QStringLiteral("me.tamrix.Vexalune.lock");
inline const QString kSocketName = QStringLiteral("me.tamrix.Vexalune.sock");

// The tag a forward frame starts with: a frame with another tag is not taken.
inline constexpr std::uint32_t kForwardTag = 0x56580001;

// A frame is [u32 LE tag][u32 LE byte count][UTF-16LE payload]; the receiver answers one byte.
inline constexpr int kFrameHeaderSize = 8;
inline constexpr char kAckTaken = 1;
inline constexpr char kAckNotTaken = 0;

// The receiver refuses a frame announcing more than this, before allocating anything.
inline constexpr std::uint32_t kMaxPayloadBytes = 1024 * 1024;

// The sender's whole budget for connect, write and acknowledgement, so a running instance that
// hangs cannot hold the new launch.
inline constexpr std::chrono::milliseconds kForwardTimeout{5000};
// The receiver drops a connection that has not delivered its frame by then.
inline constexpr std::chrono::milliseconds kReceiveTimeout{5000};
// How long a launch that finds the lock held keeps looking for the running instance before it
// starts as a second instance (the running one may be between taking the lock and listening,
// or about to end and release it).
inline constexpr std::chrono::milliseconds kFindInstanceTimeout{3000};

} // namespace instance_protocol
