unit u;
interface
type
  tcls = class
    procedure count; virtual;
    function value: Integer;
    class function item: TCls; static;
    constructor create;
  end;
  trec = record
    class operator add(a, b: TRec): TRec;
  end;
function printf(fmt: PChar): Integer; cdecl; varargs; external 'c';
operator + (a, b: TRec) done: TRec;
implementation
procedure TCls.count;
begin
  Value;
end;
function TCls.value: Integer;
begin
  Value := 1;
  Printf('x');
end;
class function TCls.item: TCls;
begin
  Item := nil;
end;
constructor TCls.create;
begin
  Count;
end;
class operator TRec.add(a, b: TRec): TRec;
begin
end;
operator + (a, b: TRec) done: TRec;
begin
  Done := A;
end;
end.
