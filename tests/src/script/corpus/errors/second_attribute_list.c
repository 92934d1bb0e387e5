// A second attribute list while one is still pending.
[First()]
[Second()]
class Marked
{
};
