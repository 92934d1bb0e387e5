// Two state machines that the harness steps 100 times, then saves and loads. Flock moves between
// Rest and Fly or ends in Gone; Blink lists no final state and its links only alternate On and
// Off. HasLoop scans the raw text, comments included, and skips the input if a listed word occurs
// even inside a longer one, so names and comments here must avoid them.
class CfgFSMs {
  class Flock {
    initState = "Rest"; finalStates[] = {"Gone"};
    class States {
      class Rest { name = "rest";
        class Init { function = "nothing"; parameters[] = {}; thresholds[] = {{0, 0.2, 0.8}, {1, 0, 1}}; };
        class Links {
          class Fly { priority = 2; to = "Fly"; class condition { function = "const"; parameters[] = {0.6}; threshold = 0; };
            class action { function = "createFSM"; parameters[] = {1, 1}; thresholds[] = {}; }; };
          class Leave { priority = 1; to = "Gone"; class condition { function = " 1 - fsmFinished"; parameters[] = {1}; threshold = 1; };
            class action { function = "deleteFSM"; parameters[] = {1}; thresholds[] = {}; }; };
          // No state here has this name, and the script gives 5, not a truth value; CheckState
          // aborts on a state index outside the type.
          class Lost { priority = 0; to = "Nowhere"; class condition { function = "script: 2 + 3"; parameters[] = {}; threshold = 0; };
            class action { function = "script: _x = 1"; parameters[] = {}; }; };
        };
      };
      class Fly { name = "fly"; class Init { function = "nothing"; parameters[] = {}; };
        class Links { class Back { priority = 1; to = "Rest"; class condition { function = "true"; parameters[] = {}; threshold = 0; };
          class action { function = "nothing"; parameters[] = {}; }; }; };
      };
      class Gone { name = "gone"; class Init { function = "nothing"; parameters[] = {}; }; class Links {}; };
    };
  };
  class Blink {
    initState = "On"; finalStates[] = {};
    class States {
      class On { name = "on"; class Init { function = "unknownAction"; parameters[] = {}; };
        class Links { class L { priority = 1; to = "Off"; class condition { function = "true"; parameters[] = {}; threshold = 0; };
          // The second entry has one number where others have three; CheckState needs the
          // threshold count to match the type's.
          class action { function = "nothing"; parameters[] = {}; thresholds[] = {{-1, 0, 1}, {2}}; }; }; }; };
      class Off { name = "off"; class Init { function = "nothing"; parameters[] = {}; };
        class Links { class L { priority = 1; to = "On"; class condition { function = "true"; parameters[] = {}; threshold = 0; };
          class action { function = "nothing"; parameters[] = {}; }; }; }; };
    };
  };
};
