-- Tables of the pharmacy's cloud project. Every row is keyed by a uuid `id`; rows made on a
-- device arrive with the device's own uuid, rows made here get one from the default.
-- `updated_at` always comes from this server's clock (see 0002_updated_at.sql): devices pull the
-- rows whose `updated_at` is later than their last pull.

-- A pharmacy or a supplier. A pharmacy account belongs to exactly one signed-in user.
create table public.accounts (
  id uuid primary key default gen_random_uuid(),
  auth_user_id uuid unique references auth.users (id) on delete cascade,
  name text not null,
  type text not null default 'pharmacy' check (type in ('pharmacy', 'supplier')),
  email text,
  verified boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

-- A branch of a pharmacy. `pos_activated_at` is the claim of the one device that serves it:
-- null while no device holds the branch.
create table public.branches (
  id uuid primary key default gen_random_uuid(),
  account_id uuid not null references public.accounts (id) on delete cascade,
  name text not null,
  address text,
  is_active boolean not null default true,
  pos_activated_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index branches_account_id_idx on public.branches (account_id);

create table public.operators (
  id uuid primary key default gen_random_uuid(),
  branch_id uuid not null references public.branches (id) on delete cascade,
  name text not null,
  pin_hash text,
  role text not null default 'operator' check (role in ('admin', 'operator')),
  created_at timestamptz default now(),
  updated_at timestamptz not null default now()
);
create index operators_branch_id_idx on public.operators (branch_id);

-- The product catalogue, shared by every pharmacy.
create table public.products (
  id uuid primary key default gen_random_uuid(),
  generic_name text not null,
  brand_name text,
  category text,
  formulation text,
  requires_prescription boolean not null default false,
  barcode text,
  default_expiry date,
  default_cost_price numeric,
  default_sale_price numeric,
  low_stock_threshold integer default 10,
  notify_threshold integer default 5,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index products_updated_at_idx on public.products (updated_at, id);

-- Stock lots of one product in one branch.
create table public.batches (
  id uuid primary key default gen_random_uuid(),
  branch_id uuid not null references public.branches (id) on delete cascade,
  product_id uuid not null references public.products (id),
  batch_number text,
  quantity integer not null default 0,
  cost_price numeric not null default 0,
  sale_price numeric not null default 0,
  expiry_date date,
  sync_version integer not null default 1,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index batches_branch_updated_idx on public.batches (branch_id, updated_at, id);
create index batches_product_id_idx on public.batches (product_id);

create table public.sales (
  id uuid primary key default gen_random_uuid(),
  branch_id uuid not null references public.branches (id) on delete cascade,
  operator_id uuid,
  total numeric not null default 0,
  discount numeric not null default 0,
  tax numeric not null default 0,
  tender numeric not null default 0,
  change_due numeric not null default 0,
  payment_method text,
  payment_ref text,
  created_at timestamptz default now(),
  updated_at timestamptz not null default now()
);
create index sales_branch_id_idx on public.sales (branch_id);

-- A device sends the lines of a sale before the sale itself, each in its own request, so a
-- line may arrive while its sale is not here yet: `sale_id` is deliberately not a foreign key.
-- A line belongs to the branch of its batch.
create table public.sale_items (
  id uuid primary key default gen_random_uuid(),
  sale_id uuid not null,
  batch_id uuid not null references public.batches (id) on delete cascade,
  quantity integer not null default 0,
  unit_price numeric not null default 0,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index sale_items_sale_id_idx on public.sale_items (sale_id);
create index sale_items_batch_id_idx on public.sale_items (batch_id);

create table public.shifts (
  id uuid primary key default gen_random_uuid(),
  branch_id uuid not null references public.branches (id) on delete cascade,
  operator_id uuid,
  opened_at timestamptz,
  closed_at timestamptz,
  expected_cash numeric not null default 0,
  counted_cash numeric,
  synced integer not null default 0,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index shifts_branch_id_idx on public.shifts (branch_id);

create table public.expenses (
  id uuid primary key default gen_random_uuid(),
  branch_id uuid not null references public.branches (id) on delete cascade,
  category text not null,
  description text,
  amount numeric not null default 0,
  expense_date date not null,
  operator_id uuid,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index expenses_branch_id_idx on public.expenses (branch_id);

-- Purchase orders placed by a pharmacy branch with a supplier account. Written by the vendor's
-- portal (service role); devices only read them.
create table public.orders (
  id uuid primary key default gen_random_uuid(),
  order_reference text not null,
  seller_id uuid not null references public.accounts (id),
  buyer_branch_id uuid not null references public.branches (id) on delete cascade,
  currency text not null default 'TZS',
  status text not null default 'pending',
  note text,
  total numeric,
  placed_at timestamptz not null default now(),
  supplier_approved_at timestamptz,
  confirmed_at timestamptz,
  shipped_at timestamptz,
  delivered_at timestamptz,
  cancelled_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index orders_buyer_updated_idx on public.orders (buyer_branch_id, updated_at, id);
create index orders_seller_id_idx on public.orders (seller_id);

create table public.order_line_items (
  id uuid primary key default gen_random_uuid(),
  order_id uuid not null references public.orders (id) on delete cascade,
  catalog_id uuid,
  product_name text not null,
  quantity integer not null default 0,
  unit_price numeric not null default 0,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index order_line_items_order_id_idx on public.order_line_items (order_id);

-- Messages for the devices of one account.
create table public.notifications (
  id uuid primary key default gen_random_uuid(),
  account_id uuid not null references public.accounts (id) on delete cascade,
  kind text,
  title text,
  body text,
  route text,
  action text,
  admin_only boolean not null default false,
  read boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index notifications_account_created_idx on public.notifications (account_id, created_at);

-- Offers of a supplier account for a catalogue product.
create table public.supplier_catalog (
  id uuid primary key default gen_random_uuid(),
  supplier_id uuid not null references public.accounts (id) on delete cascade,
  product_id uuid not null references public.products (id),
  price numeric not null,
  currency text not null default 'TZS',
  min_order_qty integer not null default 1,
  stock_qty integer not null default 0,
  lead_time_days integer,
  pack_size text,
  status text not null default 'active' check (status in ('active', 'inactive')),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index supplier_catalog_status_updated_idx on public.supplier_catalog (status, updated_at);
create index supplier_catalog_supplier_id_idx on public.supplier_catalog (supplier_id);
create index supplier_catalog_product_id_idx on public.supplier_catalog (product_id);
