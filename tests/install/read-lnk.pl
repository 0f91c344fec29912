#!/usr/bin/perl
# Prints the target and the working folder of a Windows shortcut (.lnk, the Shell Link binary
# format): "target=PATH" and "workdir=PATH", one per line.
use strict;
use warnings;
use Encode qw(decode);

open(my $file, '<:raw', $ARGV[0]) or die "read-lnk: $ARGV[0]: $!\n";
my $data = do { local $/; <$file> };
die "read-lnk: $ARGV[0] is no shortcut\n" unless unpack('V', $data) == 0x4C;
my $flags = unpack('V', substr($data, 0x14, 4));
my $at = 0x4C;
$at += 2 + unpack('v', substr($data, $at, 2)) if $flags & 0x01;    # the item id list

# The link info holds the target's local path: a base path and a common suffix, both ANSI.
my $target = '';
if ($flags & 0x02) {
  my ($size, undef, $info_flags, undef, $base_at, undef, $suffix_at) =
    unpack('V7', substr($data, $at, 28));
  if ($info_flags & 0x01) {
    my ($base) = unpack('Z*', substr($data, $at + $base_at));
    my ($suffix) = unpack('Z*', substr($data, $at + $suffix_at));
    $target = $base . $suffix;
  }
  $at += $size;
}

# Then the strings, each present when its flag is set: name, relative path, working folder,
# arguments, icon; counted in characters, UTF-16 when the shortcut says it is Unicode.
my %strings;
for my $string ([name => 0x04], [relative => 0x08], [workdir => 0x10], [arguments => 0x20],
  [icon => 0x40]) {
  my ($name, $bit) = @$string;
  next unless $flags & $bit;
  my $count = unpack('v', substr($data, $at, 2));
  $at += 2;
  if ($flags & 0x80) {
    $strings{$name} = decode('UTF-16LE', substr($data, $at, 2 * $count));
    $at += 2 * $count;
  } else {
    $strings{$name} = substr($data, $at, $count);
    $at += $count;
  }
  # Some writers count the closing zero character too.
  $strings{$name} =~ s/\0+\z//;
}
print "target=$target\n";
print "workdir=", ($strings{workdir} // ''), "\n";
print "arguments=", ($strings{arguments} // ''), "\n";
