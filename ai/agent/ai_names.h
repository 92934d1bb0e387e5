#pragma once
// The ids of the AI's message names and of the further names its receivers
// compare at run time: animation events, stances, zone kinds and the
// animation-graph variables the entity controller writes. Computed once,
// on first use, and constant afterwards.

#include <cstdint>

namespace zrn {

struct AIMessageIds {
  int32_t targetReached;
  int32_t needDirection;
  int32_t agentCatchUpGroup;
  int32_t attack;
  int32_t attackResult;
  int32_t distributeAlert;
  int32_t distributeAlertIncrease;
  int32_t hlNeedsTarget;
  int32_t lockAlertSystem;
  int32_t unlockAlertSystem;
  int32_t setAlertLevel;
  int32_t startSafeMode;
  int32_t onSafeModeFinished;
  int32_t scare;
  int32_t setDirection;
  int32_t setTarget;
  int32_t setTargetVelocity;
  int32_t startHunting;
  int32_t startSiege;
  int32_t zombieSetSpawnZone;
  int32_t zombieSetStance;
  int32_t setZone;
  int32_t predatorSetCalmMode;
  int32_t herbivoreSetCalmMode;
  int32_t setFireplace;
  int32_t isDrinking;
  int32_t isEating;
  int32_t changeCircle;
};

struct AIAnimEventIds {
  int32_t jumpStarted;
  int32_t jumpEnded;
};

struct AIStanceIds {
  int32_t crawl;
  int32_t erect;
};

struct AIZoneKindIds {
  int32_t graze;
  int32_t rest;
  int32_t water;
  int32_t huntingGround;
};

struct AIGraphVariableIds {
  int32_t alertInLevel;
  int32_t alertLevel;
  int32_t behaviourAction;
  int32_t graze;
  int32_t jump;
  int32_t jumpEndOffset;
  int32_t jumpHeight;
  int32_t jumpLength;
  int32_t jumpType;
  int32_t lookAround;
  int32_t lookAtEnabled;
  int32_t lookXAngle;
  int32_t lookYAngle;
  int32_t movementDirection;
  int32_t speed;
  int32_t turn;
  int32_t turnSpeed;
};

struct AINames {
  AIMessageIds messages;
  AIAnimEventIds animEvents;
  AIStanceIds stances;
  AIZoneKindIds zoneKinds;
  AIGraphVariableIds graphVariables;
};

const AINames& TheAINames();

}  // namespace zrn
