unit Shapes;
interface
procedure Clear;
implementation
procedure Clear;
begin
if Ready then
Wipe;
end;
end. { of Shapes }
    { written after the unit, at the margin }
