#pragma once
// The chat as the layers below reach it: the World's current channel, the
// scripts' chat lines, the game object's chat list, the chat-list sink and
// the start-up's layout loader, all answered by one Chat. The composition
// root installs them once; the Chat outlives every use.

class Chat;

void InstallChat(Chat& chat);
// The layers below go back to their stand-ins; the font is let go.
void UninstallChat();
