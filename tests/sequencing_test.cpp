// The list plays through and wraps, the retry rule, and the play/pause
// button.
#include <gtest/gtest.h>

#include "tests/scenario_harness.h"

namespace deskloop::testing {
namespace {

// In these rows "play 8" (ended) selects the next entry and writes itemindex, and "play 1"
// (stopped) posts 8000. Handling the post reselects that index, sets its url and plays. Three
// cycles give indices 1, 2 and 0, wrapping to the start. A stop with no end before it posts
// nothing. Two ends advance twice, but only the first stop posts. A cleared list selects -1 and
// plays an empty url. Even when the end arrives inside the program's own calls, the next entry
// starts only once the posted message is dispatched.
INSTANTIATE_TEST_SUITE_P(
    HandOver, TraceTable,
    ::testing::Values(
        TraceCase{"AtoBtoCandBackToA",
                  "start\nadd \"A\" \"B\" \"C\"\nmark go\n"
                  "play 3\nplay 8\nplay 1\nplay 3\nplay 8\nplay 1\nplay 3\nplay 8\nplay 1\n",
                  {"itemindex 1", "post 8000", "itemindex 1", "url \"B\"", "play",
                   "itemindex 2", "post 8000", "itemindex 2", "url \"C\"", "play",
                   "itemindex 0", "post 8000", "itemindex 0", "url \"A\"", "play"}},
        TraceCase{"ASingleEntryIsReplayed",
                  "start\nadd \"A\"\nmark go\nplay 8\nplay 1\n",
                  {"itemindex 0", "post 8000", "itemindex 0", "url \"A\"", "play"}},
        TraceCase{"TheEndAfterTheListWasClearedPlaysAnEmptyUrl",
                  "start\nadd \"A\" \"B\"\nclear\nmark go\nplay 8\nplay 1\n",
                  {"itemindex -1", "post 8000", "itemindex -1", "url \"\"", "play"}},
        TraceCase{"EndedTwiceSelectsTwiceAndStartsOnce",
                  "start\nadd \"A\" \"B\" \"C\"\nmark go\nplay 8\nplay 8\nplay 1\nplay 1\n",
                  {"itemindex 1", "itemindex 2", "post 8000", "itemindex 2", "url \"C\"", "play"}},
        TraceCase{"AStopWithoutAnEndPostsNothing",
                  "start\nadd \"A\"\nmark go\nplay 1\nplay 3\nplay 1\n",
                  {}},
        TraceCase{"ThePostedMessageRunsAfterTheStoppedHandlerReturned",
                  // The entry ends inside the program's own play call: the
                  // next entry still starts only from the loop.
                  "start\nadd \"A\" \"B\"\nmark go\nduring url play 8\nduring controls play 1\n"
                  "select 0\n",
                  {"itemindex 0", "url \"A\"", "itemindex 1", "play", "post 8000", "itemindex 1",
                   "url \"B\"", "play"}}),
    TraceCaseName);

// An "error" followed by "play 10" (ready) plays only when exactly one error has been counted and
// an item is current. A second ready still plays while the count stays at one. Two errors and then
// a ready reset the count and play nothing, so a later single error plays again. A ready with no
// error before it plays nothing. After "media none", the ready plays nothing, but a later ready,
// once media exists, still plays.
INSTANTIATE_TEST_SUITE_P(
    Retry, TraceTable,
    ::testing::Values(
        TraceCase{"OneErrorThenReadyPlaysOnce",
                  "start\nadd \"A\"\nmedia 640 480\nmark go\nerror\nplay 10\n", {"play"}},
        TraceCase{"EveryReadyPlaysWhileTheCountStaysAtOne",
                  "start\nadd \"A\"\nmedia 640 480\nmark go\nerror\nplay 10\nplay 10\n",
                  {"play", "play"}},
        TraceCase{"WithoutACurrentItemNothingIsPlayed",
                  "start\nadd \"A\"\nmedia none\nmark go\nerror\nplay 10\nmedia 640 480\nplay 10\n",
                  {"play"}},
        TraceCase{"TwoErrorsThenReadyResetTheCountAndPlayNothing",
                  "start\nadd \"A\"\nmedia 640 480\nmark go\nerror\nerror\nplay 10\nplay 10\n"
                  "error\nplay 10\n",
                  {"play"}},
        TraceCase{"AReadyWithoutErrorsPlaysNothing",
                  "start\nadd \"A\"\nmedia 640 480\nmark go\nplay 10\n", {}}),
    TraceCaseName);

// After its retry fails, an entry is passed over as if it had ended, unless
// every entry has failed in a row since an item last opened.
INSTANTIATE_TEST_SUITE_P(
    PassOver, TraceTable,
    ::testing::Values(
        TraceCase{"AFailedRetryMovesToTheNextEntry",
                  "start\nadd \"A\" \"B\" \"C\"\nmedia 640 480\nmark go\n"
                  "error\nplay 10\nerror\nplay 10\n",
                  {"play", "itemindex 1", "post 8000", "itemindex 1", "url \"B\"", "play"}},
        TraceCase{"TheLastEntryWrapsToTheFirst",
                  "start\nadd \"A\" \"B\"\nmedia 640 480\nselect 1\nmark go\n"
                  "error\nerror\nplay 10\n",
                  {"itemindex 0", "post 8000", "itemindex 0", "url \"A\"", "play"}},
        TraceCase{"ASingleBrokenEntryStops",
                  "start\nadd \"A\"\nmedia 640 480\nmark go\nerror\nerror\nplay 10\nplay 10\n",
                  {}},
        TraceCase{"EveryEntryFailedInARowStops",
                  "start\nadd \"A\" \"B\"\nmedia 640 480\nmark go\n"
                  "error\nerror\nplay 10\nerror\nerror\nplay 10\nplay 10\n",
                  {"itemindex 1", "post 8000", "itemindex 1", "url \"B\"", "play"}},
        TraceCase{"AnOpenedItemStartsTheCountAgain",
                  "start\nadd \"A\" \"B\"\nmedia 640 480\nmark go\n"
                  "error\nerror\nplay 10\nopen 13 none\nerror\nerror\nplay 10\n",
                  {"itemindex 1", "post 8000", "itemindex 1", "url \"B\"", "play",
                   "setparent player form", "rects 0 20 371 227", "visible player 1",
                   "itemindex 0", "post 8000", "itemindex 0", "url \"A\"", "play"}},
        TraceCase{"ClearingTheListStartsTheCountAgain",
                  "start\nadd \"A\"\nmedia 640 480\nerror\nerror\nplay 10\nclear\n"
                  "add \"X\" \"Y\"\nmark go\nerror\nerror\nplay 10\n",
                  {"itemindex 1", "post 8000", "itemindex 1", "url \"Y\"", "play"}},
        TraceCase{"AClearedListGivesUpWithoutPosting",
                  "start\nadd \"A\" \"B\"\nmedia 640 480\nclear\nmark go\n"
                  "error\nerror\nplay 10\n",
                  {}}),
    TraceCaseName);

// Toggle acts only after media has opened: "play 3" gives pause; "play 2", "play 1" and "play 10"
// each give play. When the state read itself fails, the error line shown is written and neither
// play nor pause is called.
INSTANTIATE_TEST_SUITE_P(
    PlayPause, TraceTable,
    ::testing::Values(
        TraceCase{"NothingBeforeTheFirstFileOpened", "start\nmark go\ntoggle\nplay 3\ntoggle\n",
                  {}},
        TraceCase{"PausesWhilePlaying", "start\nmedia 640 480\nplay 3\nmark go\ntoggle\n",
                  {"pause"}},
        TraceCase{"PlaysWhilePaused", "start\nmedia 640 480\nplay 2\nmark go\ntoggle\n",
                  {"play"}},
        TraceCase{"PlaysWhileStopped", "start\nmedia 640 480\nplay 1\nmark go\ntoggle\n",
                  {"play"}},
        TraceCase{"PlaysWhenReady", "start\nmedia 640 480\nplay 10\nmark go\ntoggle\n",
                  {"play"}},
        TraceCase{"AFailedStateReadIsShownAndNothingIsCalled",
                  "start\nmedia 640 480\nplay 3\nmark go\nfail playstate\ntoggle\n",
                  {"error \"OLE error 80004005\""}}),
    TraceCaseName);

}  // namespace
}  // namespace deskloop::testing
