#pragma once

#include "Room/ChatRoom.h"

//! The conversation benchmark's room: 1,000 messages with 30 agent runs of 10 tool steps each.
ChatRoom conversationBenchRoom();
//! The agent of that room.
QString conversationBenchAgent();
