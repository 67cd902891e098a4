import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    width: 390
    height: 300

    StoreFixture {
        id: fixture
    }

    InviteRow {
        id: row
        width: 390
        store: fixture.store
    }

    WallClockTestCase {
        name: "InviteRow"
        when: windowShown

        function child(name) {
            return findChild(row, "invite." + name);
        }

        // A room answered once is joined or still failing: each case invites into its own.
        function inviteInto(room) {
            fixture.invite(room, "设计评审", "@lina:orvanta.local");
            row.roomID = room;
        }

        function test_acceptStartsTheAnswerUntilTheInvitationIsGone() {
            inviteInto("!accept:orvanta.local");
            compare(child("title").text, "设计评审");
            compare(child("inviter").text, "邀请人 @lina:orvanta.local");
            verify(!child("spinner").visible);
            mouseClick(child("accept"));
            verify(fixture.responding(row.roomID));
            verify(child("spinner").visible);
            verify(!child("accept").enabled);
            verify(!child("decline").enabled);
            tryVerify(() => !fixture.invited(row.roomID));
            tryVerify(() => !fixture.responding(row.roomID));
            verify(!child("spinner").visible);
            verify(!child("error").visible);
        }

        function test_failedDeclineShowsItsErrorAndFreesTheButtons() {
            inviteInto("!decline:orvanta.local");
            mouseClick(child("decline"));
            verify(fixture.responding(row.roomID));
            verify(!child("accept").enabled);
            tryVerify(() => child("error").visible);
            verify(child("error").text !== "");
            verify(fixture.invited(row.roomID));
            verify(child("accept").enabled);
            verify(child("decline").enabled);
            verify(!child("spinner").visible);
        }
    }
}
