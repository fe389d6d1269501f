type
TFoo = class(TInterfacedObject, IFoo)
FFirst: Integer;
strict private
FX: Integer;
private
class var FCount: Integer;
protected
procedure SetX(Value: Integer); virtual;
public
constructor Create; override;
destructor Destroy; override;
class function Count: Integer; static;
property X: Integer read FX write SetX;
property Items[I: Integer]: string read GetItem; default;
published
property Name: string read FName;
end;
TSealed = class sealed(TFoo) end;
TAbstract = class abstract end;
begin end.
