#pragma once

#include "Room/ChatMessage.h"

#include <optional>

//! The name of the file a message carries ("url" an mxc URI): "filename", else the delivery
//! marker's "name", else the body; "附件" when that name is unsafe. None without a file.
std::optional<QString> attachmentName(const ChatMessage& message);
