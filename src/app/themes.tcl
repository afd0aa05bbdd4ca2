# The procs that build a theme of the program from a palette and that carry the active theme
# over to the classic Tk widgets, which ttk styles do not reach. Built into the program
# (embedded_scripts.cpp) and evaluated once at start-up, before the window is built.

namespace eval ::chazhao::themes {}

# Mixes two #rrggbb colours: weight 0 gives the first, 1 the second.
proc ::chazhao::themes::mix {first second weight} {
    scan $first "#%2x%2x%2x" r1 g1 b1
    scan $second "#%2x%2x%2x" r2 g2 b2
    set mixed "#"
    foreach a [list $r1 $g1 $b1] b [list $r2 $g2 $b2] {
        append mixed [format %02x [expr {round($a + ($b - $a) * $weight)}]]
    }
    return $mixed
}

# WCAG 2 relative luminance of a #rrggbb colour, and the contrast of two.
proc ::chazhao::themes::luminance {colour} {
    scan $colour "#%2x%2x%2x" r g b
    set sum 0.0
    foreach channel [list $r $g $b] weight {0.2126 0.7152 0.0722} {
        set s [expr {$channel / 255.0}]
        set linear [expr {$s <= 0.04045 ? $s / 12.92 : pow(($s + 0.055) / 1.055, 2.4)}]
        set sum [expr {$sum + $weight * $linear}]
    }
    return $sum
}

proc ::chazhao::themes::contrast {first second} {
    set a [luminance $first]
    set b [luminance $second]
    expr {(max($a, $b) + 0.05) / (min($a, $b) + 0.05)}
}

# Text colour that reads at 4.5:1 or better on a filled button of the given colour: white or
# near black, whichever stands out more; black where neither reaches it (mid tones, where
# the two are close, come to 4.35:1 with near black and to 4.58:1 with black).
proc ::chazhao::themes::readable_on {colour} {
    set white [contrast $colour #ffffff]
    set dark [contrast $colour #111111]
    if {max($white, $dark) >= 4.5} {
        return [expr {$white >= $dark ? "#ffffff" : "#111111"}]
    }
    expr {$white >= [contrast $colour #000000] ? "#ffffff" : "#000000"}
}

# A tile of diagonal stripes; the progress bar repeats it along its length. Its width is a
# whole number of stripe periods so the tiles meet without a seam; it grows with the screen's
# scaling like the bar's other parts.
proc ::chazhao::themes::stripes {name dark light} {
    set stripe [scaled 4]
    set width [expr {4 * $stripe}]
    set height [scaled 12]
    set image [image create photo chazhao_stripes_$name -width $width -height $height]
    set rows {}
    for {set y 0} {$y < $height} {incr y} {
        set row {}
        for {set x 0} {$x < $width} {incr x} {
            lappend row [expr {(($x + $y) / $stripe) % 2 ? $light : $dark}]
        }
        lappend rows $row
    }
    $image put $rows
    return $image
}

# How much larger than the toolkit makes them the parts of the controls that have a size of
# their own in pixels (check marks, radio dots, arrows, bars) are drawn, so that they keep
# their size beside the text, whose size is in points: tk scaling is the screen's pixels per
# point, and the toolkit's sizes are made for 96 pixels per inch. Up to 1.2 times that the
# toolkit's own sizes stand, exactly as it draws them.
proc ::chazhao::themes::size_factor {} {
    set factor [expr {[tk scaling] * 72.0 / 96.0}]
    expr {$factor < 1.2 ? 1.0 : $factor}
}

proc ::chazhao::themes::scaled {pixels} {
    expr {round($pixels * [size_factor])}
}

# Sizes the indicators, scroll bar, combobox arrow and progress bar of the theme whose
# settings are being made, by the family of elements it draws them with: clam's (our own
# themes and clam), or those of the toolkit's alt, default and classic themes. The toolkit's
# sizes of each: indicator, arrow, scroll bar width. Native themes (Windows) size their own.
proc ::chazhao::themes::size_for_screen {family} {
    if {[size_factor] == 1.0} {
        return
    }
    # The radio buttons of the window draw our own indicator (clam's) in every theme.
    ttk::style configure secondary.TRadiobutton -indicatorsize [scaled 10] \
        -indicatormargin [list [scaled 1] [scaled 1] [scaled 4] [scaled 1]]
    switch -- $family {
        clam {set sizes {indicatorsize 10 arrow 14 width {}}}
        alt {set sizes {indicatorsize {} arrow 14 width 14}}
        default {set sizes {indicatordiameter 10 arrow 12 width 12}}
        classic {set sizes {indicatordiameter 12 arrow 15 width 15}}
        default {return}
    }
    foreach {option base} $sizes {
        if {$option in {indicatorsize indicatordiameter} && $base ne ""} {
            ttk::style configure TCheckbutton -$option [scaled $base]
            ttk::style configure TRadiobutton -$option [scaled $base]
        }
    }
    dict with sizes {
        ttk::style configure TScrollbar -arrowsize [scaled $arrow]
        ttk::style configure TCombobox -arrowsize [scaled $arrow]
        if {$width ne ""} {
            ttk::style configure TScrollbar -width [scaled $width]
        }
        if {[dict exists $sizes indicatorsize] && [dict get $sizes indicatorsize] eq ""} {
            # The theme's check box is a picture of one size: ours (clam's) is drawn instead.
            if {"Chazhao.Checkbutton.indicator" ni [ttk::style element names]} {
                ttk::style element create Chazhao.Checkbutton.indicator \
                    from clam Checkbutton.indicator
            }
            ttk::style layout TCheckbutton {
                Checkbutton.padding -sticky nswe -children {
                    Chazhao.Checkbutton.indicator -side left -sticky {}
                    Checkbutton.focus -side left -sticky w -children {
                        Checkbutton.label -sticky nswe
                    }
                }
            }
            ttk::style configure TCheckbutton -indicatorsize [scaled 10] \
                -indicatorbackground #ffffff -indicatorforeground #000000 \
                -upperbordercolor #6e6e6e -lowerbordercolor #6e6e6e
        }
    }
    ttk::style configure TCheckbutton \
        -indicatormargin [list [scaled 1] [scaled 1] [scaled 4] [scaled 1]]
    ttk::style configure TRadiobutton \
        -indicatormargin [list [scaled 1] [scaled 1] [scaled 4] [scaled 1]]
}

proc ::chazhao::themes::create {name bg fg field fieldfg primary secondary success border
                                select selectfg trough paper ink} {
    if {$name in [ttk::style theme names]} {
        return
    }
    ttk::style theme create $name -parent clam
    ttk::style theme settings $name [list ::chazhao::themes::configure $name $bg $fg \
        $field $fieldfg $primary $secondary $success $border $select $selectfg $trough \
        $paper $ink]
}

proc ::chazhao::themes::configure {name bg fg field fieldfg primary secondary success border
                                   select selectfg trough paper ink} {
    # A theme inherits only the elements and layouts of its parent, not its style settings:
    # take clam's over (sizes, paddings, reliefs), then give them our colours.
    foreach style {. TButton TCheckbutton TRadiobutton TEntry TCombobox ComboboxPopdownFrame
                   TLabelframe TLabelframe.Label TProgressbar TScrollbar} {
        set settings [ttk::style theme settings clam [list ttk::style configure $style]]
        set maps [ttk::style theme settings clam [list ttk::style map $style]]
        if {[llength $settings]} {
            ttk::style configure $style {*}$settings
        }
        if {[llength $maps]} {
            ttk::style map $style {*}$maps
        }
    }

    set hover [mix $bg $fg 0.12]
    set muted [mix $bg $fg 0.45]

    ttk::style configure . -background $bg -foreground $fg -bordercolor $border \
        -lightcolor $bg -darkcolor $bg -troughcolor $trough -fieldbackground $field \
        -selectbackground $select -selectforeground $selectfg -insertcolor $fieldfg \
        -focuscolor $primary -arrowcolor $fg
    ttk::style map . -background [list disabled $bg active $hover] \
        -foreground [list disabled $muted] \
        -selectbackground [list !focus $select] -selectforeground [list !focus $selectfg]

    ttk::style configure TFrame -background $bg
    ttk::style configure TLabelframe -background $bg -bordercolor $border \
        -lightcolor $border -darkcolor $border
    ttk::style configure TLabelframe.Label -background $bg -foreground $fg
    ttk::style configure TLabel -background $bg -foreground $fg

    # The dialogs' OK button: its text reads on each of the fills it is drawn with.
    set pressed [mix $secondary #000000 0.2]
    set active [mix $secondary #ffffff 0.15]
    ttk::style configure TButton -background $secondary -foreground [readable_on $secondary] \
        -bordercolor $secondary -lightcolor $secondary -darkcolor $secondary
    ttk::style map TButton \
        -background [list disabled $hover pressed $pressed active $active] \
        -foreground [list disabled $muted pressed [readable_on $pressed] \
                         active [readable_on $active]] \
        -lightcolor [list pressed $pressed] \
        -darkcolor [list pressed $pressed] \
        -bordercolor [list alternate $fg]

    ttk::style configure TCheckbutton -background $bg -foreground $fg \
        -indicatorbackground $field -indicatorforeground $primary \
        -upperbordercolor $border -lowerbordercolor $border
    ttk::style map TCheckbutton -indicatorbackground [list pressed $hover selected $field]

    ttk::style configure TRadiobutton -background $bg -foreground $fg \
        -indicatorbackground $field -indicatorforeground $fg \
        -upperbordercolor $border -lowerbordercolor $border

    ttk::style configure TEntry -fieldbackground $field -foreground $fieldfg \
        -insertcolor $fieldfg -lightcolor $field -darkcolor $field
    ttk::style configure TCombobox -fieldbackground $field -foreground $fieldfg \
        -background $bg -arrowcolor $fg -lightcolor $field -darkcolor $field \
        -insertcolor $fieldfg
    ttk::style map TCombobox -background [list active $hover pressed $hover] \
        -fieldbackground [list disabled $bg readonly $field] \
        -foreground [list disabled $muted] -arrowcolor [list disabled $muted]

    ttk::style configure TScrollbar -background $hover -troughcolor $trough \
        -bordercolor $border -lightcolor $hover -darkcolor $hover -arrowcolor $fg
    ttk::style map TScrollbar -background [list pressed $muted active $muted]

    ttk::style configure TProgressbar -background $primary -troughcolor $trough \
        -bordercolor $border -lightcolor $primary -darkcolor $primary

    roles $name $bg $fg $field $border $success $primary $secondary $trough $paper $ink
    size_for_screen clam
}

# The styles of the window's rows, in the theme whose settings are being made: the
# success-coloured links, the primary button, the secondary radio buttons, the striped bar,
# the bordered row frames and the text areas' colours. Their elements are our own, cloned
# from the toolkit's plain ones, so that a theme which draws its buttons natively (and
# ignores colours) shows them too.
proc ::chazhao::themes::roles {name bg fg field border success primary secondary trough
                               paper ink} {
    foreach {ours theme source} {Chazhao.fill default fill Chazhao.focus default focus
                                 Chazhao.border clam border
                                 Chazhao.Radiobutton.indicator clam Radiobutton.indicator} {
        if {$ours ni [ttk::style element names]} {
            ttk::style element create $ours from $theme $source
        }
    }
    set hover [mix $bg $fg 0.12]
    set muted [mix $bg $fg 0.45]

    # A link: underlined text in the success colour, no button drawn around it.
    ttk::style layout success.Link.TButton {
        Chazhao.fill -sticky nswe -children {
            Chazhao.focus -sticky nswe -children {
                Button.padding -sticky nswe -children {Button.label -sticky nswe}
            }
        }
    }
    ttk::style configure success.Link.TButton -background $bg -foreground $success \
        -relief flat -font chazhao_link -padding {6 2} -width 0 -anchor center \
        -focuscolor $success -focusthickness 1
    ttk::style map success.Link.TButton \
        -background [list disabled $bg pressed $bg active $bg] \
        -foreground [list disabled $muted pressed [mix $success $bg 0.35] \
                         active [mix $success $fg 0.35]]

    ttk::style layout primary.TButton {
        Chazhao.border -sticky nswe -border 1 -children {
            Chazhao.focus -sticky nswe -children {
                Button.padding -sticky nswe -children {Button.label -sticky nswe}
            }
        }
    }
    ttk::style configure primary.TButton -background $primary \
        -foreground [readable_on $primary] -bordercolor $primary -lightcolor $primary \
        -darkcolor $primary -relief raised -borderwidth 1 -padding 5 -anchor center \
        -focuscolor [readable_on $primary] -focusthickness 1
    ttk::style map primary.TButton \
        -background [list disabled $hover pressed [mix $primary #000000 0.2] \
                         active [mix $primary #ffffff 0.15]] \
        -lightcolor [list pressed [mix $primary #000000 0.2]] \
        -darkcolor [list pressed [mix $primary #000000 0.2]] \
        -bordercolor [list alternate $fg] -relief [list pressed sunken]

    ttk::style layout secondary.TRadiobutton {
        Chazhao.fill -sticky nswe -children {
            Radiobutton.padding -sticky nswe -children {
                Chazhao.Radiobutton.indicator -side left -sticky {}
                Radiobutton.focus -side left -sticky {} -children {
                    Radiobutton.label -sticky nswe
                }
            }
        }
    }
    ttk::style configure secondary.TRadiobutton -background $bg -foreground $fg \
        -indicatorbackground $field -indicatorforeground $field \
        -upperbordercolor $secondary -lowerbordercolor $secondary -padding 2
    # The chosen one is a disc in the text's colour round a dot of the field's: it stands
    # out from the others as plainly as the text does from the window, in every theme.
    ttk::style map secondary.TRadiobutton \
        -indicatorbackground [list pressed [mix $secondary $bg 0.5] selected $fg] \
        -indicatorforeground [list selected $field] \
        -background [list active $bg]

    set tile [stripes $name $primary [mix $primary #ffffff 0.35]]
    if {"striped.Horizontal.Progressbar.pbar" ni [ttk::style element names]} {
        ttk::style element create striped.Horizontal.Progressbar.pbar image $tile
    }
    ttk::style layout striped.Horizontal.TProgressbar {
        Horizontal.Progressbar.trough -sticky nswe -children {
            striped.Horizontal.Progressbar.pbar -side left -sticky ns
        }
    }
    ttk::style configure striped.Horizontal.TProgressbar -troughcolor $trough \
        -bordercolor $border -lightcolor $trough -darkcolor $trough

    # A row frame: a border round its controls and no room kept for a caption.
    ttk::style layout Bordered.TFrame {
        Chazhao.border -sticky nswe -border 1 -children {Frame.padding -sticky nswe}
    }
    ttk::style configure Bordered.TFrame -background $bg -bordercolor $border \
        -lightcolor $border -darkcolor $border -relief raised -borderwidth 2 -padding 1

    ttk::style configure TextArea -background $paper -foreground $ink -insertcolor $ink
}

# The toolkit's own themes get the same roles in colours that read on their grey.
proc ::chazhao::themes::dress_toolkit_theme {name} {
    ttk::style theme settings $name {
        set bg [ttk::style lookup . -background]
        set fg [ttk::style lookup . -foreground]
        set trough [ttk::style lookup . -troughcolor]
        if {$bg eq ""} {set bg #d9d9d9}
        if {$fg eq ""} {set fg #000000}
        if {$trough eq ""} {set trough #c3c3c3}
        # Named colours (the toolkit's own settings use some) as #rrggbb for the mixing.
        lassign [winfo rgb . $bg] r g b
        set bg [format #%02x%02x%02x [expr {$r >> 8}] [expr {$g >> 8}] [expr {$b >> 8}]]
        lassign [winfo rgb . $fg] r g b
        set fg [format #%02x%02x%02x [expr {$r >> 8}] [expr {$g >> 8}] [expr {$b >> 8}]]
        roles $name $bg $fg #ffffff #8a8a8a #17692f #2f6db5 #5e6b78 $trough #ffffff #000000
        size_for_screen $name
    }
}

# Gives the classic widgets (text areas, list boxes, toplevels) the active theme's colours:
# those that exist now, and through the option database those made later.
proc ::chazhao::themes::recolour_window {} {
    set bg [ttk::style lookup TFrame -background]
    set field [ttk::style lookup TEntry -fieldbackground]
    set paper [ttk::style lookup TextArea -background]
    set ink [ttk::style lookup TextArea -foreground]
    set select [ttk::style lookup TEntry -selectbackground]
    set selectfg [ttk::style lookup TEntry -selectforeground]
    set fg [ttk::style lookup TEntry -foreground]
    foreach {var fallback} {bg #d9d9d9 field #ffffff paper #ffffff ink #000000 fg #000000
                            select #4a6984 selectfg #ffffff} {
        if {[set $var] eq ""} {
            set $var $fallback
        }
    }
    set textOptions [list -background $paper -foreground $ink -insertbackground $ink \
        -selectbackground $select -selectforeground $selectfg \
        -inactiveselectbackground $select -highlightbackground $bg -highlightcolor $select]
    set listOptions [list -background $field -foreground $fg \
        -selectbackground $select -selectforeground $selectfg]

    # The option database knows the same settings by their database names.
    foreach {name value} [list background $paper foreground $ink insertBackground $ink \
                              selectBackground $select selectForeground $selectfg \
                              inactiveSelectBackground $select highlightBackground $bg \
                              highlightColor $select] {
        option add *Text.$name $value
    }
    foreach {name value} [list background $field foreground $fg \
                              selectBackground $select selectForeground $selectfg] {
        option add *Listbox.$name $value
    }
    option add *Toplevel.background $bg
    option add *TCombobox*Listbox.background $field
    option add *TCombobox*Listbox.foreground $fg

    . configure -background $bg
    set queue [list .]
    while {[llength $queue]} {
        set next {}
        foreach w $queue {
            switch -- [winfo class $w] {
                Text {$w configure {*}$textOptions}
                Listbox {$w configure {*}$listOptions}
                Toplevel {$w configure -background $bg}
            }
            lappend next {*}[winfo children $w]
        }
        set queue $next
    }
}

proc ::chazhao::themes::on_theme_changed {w} {
    # The event reaches every widget, and each of them carries the main window's bind tag.
    if {$w eq "."} {
        recolour_window
    }
}

if {"chazhao_link" ni [font names]} {
    font create chazhao_link {*}[font actual TkDefaultFont] -underline 1
}
if {[string first on_theme_changed [bind . <<ThemeChanged>>]] < 0} {
    bind . <<ThemeChanged>> {+::chazhao::themes::on_theme_changed %W}
}
