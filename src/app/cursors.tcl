# The cursors of the window: the busy cursor while a long command runs, and the pointing hand
# over link lines. Built into the program (embedded_scripts.cpp).

namespace eval ::chazhao::cursor {
    variable depth 0
    variable link_under_pointer {}
    variable saved {}
    variable paused 0
}

# The text cursor of a text area that shows link lines, wherever the pointer is on it.
proc ::chazhao::cursor::text_cursor {w} {
    variable link_under_pointer
    expr {$w eq $link_under_pointer ? "hand2" : "xterm"}
}

proc ::chazhao::cursor::over_link {w inside} {
    variable depth
    variable link_under_pointer
    set link_under_pointer [expr {$inside ? $w : ""}]
    if {$depth == 0} {
        $w configure -cursor [text_cursor $w]
    }
}

# The cursors that the busy cursor covers, put back as they were.
proc ::chazhao::cursor::restore_saved {} {
    variable saved
    foreach {w cursor} $saved {
        if {![winfo exists $w]} {
            continue
        }
        if {$cursor in {hand2 xterm}} {
            set cursor [text_cursor $w]
        }
        $w configure -cursor $cursor
    }
}

# A dialog that waits for the user lifts the busy cursor while it is up (on 1, off 0).
proc ::chazhao::cursor::pause {on} {
    variable depth
    variable saved
    variable paused
    if {$on} {
        if {[incr paused] == 1 && $depth > 0} {
            restore_saved
        }
        return
    }
    if {$paused == 0 || [incr paused -1] > 0 || $depth == 0} {
        return
    }
    foreach {w cursor} $saved {
        if {[winfo exists $w]} {
            $w configure -cursor watch
        }
    }
}

proc ::chazhao::cursor::busy {on} {
    variable depth
    variable saved
    variable paused
    if {$on} {
        if {[incr depth] > 1} {
            return
        }
        set saved {}
        set queue [list .]
        while {[llength $queue]} {
            set next {}
            foreach w $queue {
                # A dialog shown during the command keeps its own pointer.
                if {$w ne "." && [winfo toplevel $w] ne "."} {
                    continue
                }
                if {![catch {$w cget -cursor} cursor]} {
                    lappend saved $w $cursor
                    if {!$paused} {
                        $w configure -cursor watch
                    }
                }
                lappend next {*}[winfo children $w]
            }
            set queue $next
        }
        return
    }
    if {$depth == 0 || [incr depth -1] > 0} {
        return
    }
    if {!$paused} {
        restore_saved
    }
    set saved {}
}
